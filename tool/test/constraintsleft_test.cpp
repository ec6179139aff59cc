// The real tool on schemas shaped like the sample databases users know: what stays disabled after a
// run, read from the catalogue again and compared with what a fresh connection reads once the tool has
// exited; the constraints an Oracle run did not reach. The runs whose transaction was lost, which
// every product shares, are in toolcommit_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "messagelib.h"
#include "pgtestsupport.h"
#include "sqltestsupport.h"
#include "sqlstatement.h"
#include "toollibrarysetup.h"
#include "toolprocess.h"
#include "toolsources.h"
#include "wqplatform.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;

// The second and third fields (table and constraint) of report lines, joined by a blank.
Texts Named(const Texts& prmLines)
{
    Texts names;
    for (const std::string& line : prmLines)
    {
        std::istringstream fields(line);
        std::string kind;
        std::string table;
        std::string constraint;
        std::getline(fields, kind, '\t');
        std::getline(fields, table, '\t');
        std::getline(fields, constraint, '\t');
        names.push_back(table + " " + constraint);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An HR schema of the kind Oracle users know: seven tables, 33 constraints (primary keys, one of them
// composite; unique keys; foreign keys, one of them on its own table; checks; named and unnamed NOT
// NULLs), with a few rows.
const Texts kHrSchema = {
    "CREATE TABLE regions (region_id NUMBER CONSTRAINT reg_id_pk PRIMARY KEY, region_name VARCHAR2(25))",
    "CREATE TABLE countries (country_id CHAR(2) CONSTRAINT country_c_id_pk PRIMARY KEY, country_name "
    "VARCHAR2(40) NOT NULL, region_id NUMBER CONSTRAINT countr_reg_fk REFERENCES regions(region_id))",
    "CREATE TABLE locations (location_id NUMBER(4) CONSTRAINT loc_id_pk PRIMARY KEY, street_address "
    "VARCHAR2(40), city VARCHAR2(30) CONSTRAINT loc_city_nn NOT NULL, country_id CHAR(2) CONSTRAINT "
    "loc_c_id_fk REFERENCES countries(country_id))",
    "CREATE TABLE departments (department_id NUMBER(4) CONSTRAINT dept_id_pk PRIMARY KEY, department_name "
    "VARCHAR2(30) CONSTRAINT dept_name_nn NOT NULL, manager_id NUMBER(6), location_id NUMBER(4) CONSTRAINT "
    "dept_loc_fk REFERENCES locations(location_id))",
    "CREATE TABLE jobs (job_id VARCHAR2(10) CONSTRAINT job_id_pk PRIMARY KEY, job_title VARCHAR2(35) "
    "CONSTRAINT job_title_nn NOT NULL, min_salary NUMBER(6), max_salary NUMBER(6), CONSTRAINT job_sal_ck "
    "CHECK (min_salary <= max_salary))",
    "CREATE TABLE employees (employee_id NUMBER(6) CONSTRAINT emp_emp_id_pk PRIMARY KEY, first_name "
    "VARCHAR2(20), last_name VARCHAR2(25) CONSTRAINT emp_last_name_nn NOT NULL, email VARCHAR2(25) "
    "CONSTRAINT "
    "emp_email_nn NOT NULL CONSTRAINT emp_email_uk UNIQUE, hire_date DATE CONSTRAINT emp_hire_date_nn NOT "
    "NULL, job_id VARCHAR2(10) CONSTRAINT emp_job_nn NOT NULL CONSTRAINT emp_job_fk REFERENCES jobs(job_id), "
    "salary NUMBER(8,2) CONSTRAINT emp_salary_min CHECK (salary > 0), manager_id NUMBER(6) CONSTRAINT "
    "emp_manager_fk REFERENCES employees(employee_id), department_id NUMBER(4) CONSTRAINT emp_dept_fk "
    "REFERENCES departments(department_id))",
    "ALTER TABLE departments ADD CONSTRAINT dept_mgr_fk FOREIGN KEY (manager_id) REFERENCES employees "
    "(employee_id)",
    "CREATE TABLE job_history (employee_id NUMBER(6) CONSTRAINT jhist_employee_nn NOT NULL, start_date DATE "
    "CONSTRAINT jhist_start_date_nn NOT NULL, end_date DATE CONSTRAINT jhist_end_date_nn NOT NULL, job_id "
    "VARCHAR2(10) CONSTRAINT jhist_job_nn NOT NULL, department_id NUMBER(4), CONSTRAINT jhist_date_interval "
    "CHECK (end_date > start_date), CONSTRAINT jhist_emp_id_st_date_pk PRIMARY KEY (employee_id, "
    "start_date), "
    "CONSTRAINT jhist_job_fk FOREIGN KEY (job_id) REFERENCES jobs, CONSTRAINT jhist_emp_fk FOREIGN KEY "
    "(employee_id) REFERENCES employees, CONSTRAINT jhist_dept_fk FOREIGN KEY (department_id) REFERENCES "
    "departments)",
    "INSERT INTO regions VALUES (1, 'Europe')",
    "INSERT INTO countries VALUES ('UK', 'United Kingdom', 1)",
    "INSERT INTO locations VALUES (2400, '8204 Arthur St', 'London', 'UK')",
    "INSERT INTO jobs VALUES ('HR_REP', 'Human Resources Representative', 4000, 9000)",
    "INSERT INTO jobs VALUES ('HR_MGR', 'Human Resources Manager', 8000, 15000)",
    "INSERT INTO departments VALUES (40, 'Human Resources', NULL, 2400)",
    "INSERT INTO employees VALUES (101, 'Neena', 'Kochhar', 'NKOCHHAR', To_Date('21/09/2005 00:00:00'), "
    "'HR_MGR', 12000, NULL, 40)",
    "INSERT INTO employees VALUES (203, 'Susan', 'Mavris', 'SMAVRIS', To_Date('07/06/2002 00:00:00'), "
    "'HR_REP', 6500, 101, 40)",
    "UPDATE departments SET manager_id = 101 WHERE department_id = 40"};

const char* const kOracleDisabled =
    "SELECT table_name || ' ' || constraint_name FROM user_constraints WHERE status = 'DISABLED' ORDER BY 1";

const char* const kNotice = "enableconstraints: not every constraint could be enabled; ";

// A stand-in database of one product in a directory of the test's own (all lower case: the tool reads
// its arguments in lower case), and runs of the real tool on it.
class StandInRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("ODBCINI") == nullptr || std::getenv("ODBCSYSINI") == nullptr)
        {
            const char* ciP = std::getenv("CI");
            if (ciP != nullptr && std::string(ciP) == "true")
            {
                FAIL() << "no test ODBC configuration under CI";
            }
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
        }
        static int gblCounter = 0;
        itsDirectory = "/tmp/wqleft-" + std::to_string(::getpid()) + "-" + std::to_string(++gblCounter);
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    void Create(const tooltest::ToolSource& prmSource, const Texts& prmSetUp)
    {
        itsSource = prmSource;
        itsDatabase = itsDirectory + "/" + prmSource.standinProduct + ".db";
        tooltest::CreateStandin(prmSource, itsDatabase);
        if (HasFatalFailure())
        {
            return;
        }
        Session(prmSetUp);
    }

    // Statements run and committed by a session of their own.
    void Session(const Texts& prmTexts) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : prmTexts)
        {
            sessionP->Run(text);
        }
    }

    // Oracle: every constraint of the schema disabled, the foreign keys first.
    void DisableEveryOracleConstraint() const
    {
        Texts disable;
        for (const char* type : {"R", "C", "U", "P"})
        {
            for (const std::string& row :
                 Column(std::string("SELECT table_name || ' ' || constraint_name FROM user_constraints WHERE "
                                    "constraint_type = '") +
                        type + "' AND status = 'ENABLED'"))
            {
                const std::size_t blank = row.find(' ');
                disable.push_back("ALTER TABLE " + row.substr(0, blank) + " DISABLE CONSTRAINT \"" +
                                  row.substr(blank + 1) + "\" CASCADE");
            }
        }
        Session(disable);
    }

    tooltest::ToolProcess Run(const Texts& prmOptions = {}) const
    {
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        const Texts logOn = tooltest::LogOnArguments(itsSource, itsDatabase);
        arguments.insert(arguments.end(), logOn.begin(), logOn.end());
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        return tooltest::RunToolProgram(arguments, tooltest::ClientEnvironment(), itsDirectory + "/out",
                                        itsDirectory + "/err");
    }

    // The first column of each row, read by a fresh session after the tool has exited.
    Texts Column(const std::string& prmQuery) const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts cells;
        for (const auto& row : sessionP->Run(prmQuery))
        {
            cells.push_back(row.at(0).AsText());
        }
        return cells;
    }

    std::string itsDirectory;
    tooltest::ToolSource itsSource;
    std::string itsDatabase;
};
} // namespace

TEST_F(StandInRunTest, OracleRunThatStopsAtItsFirstFailureSaysWhatStaysDisabledAndWhatWasNotTried)
{
    Create(tooltest::OracleSource(), kHrSchema);
    ASSERT_EQ(Column("SELECT count(*) FROM user_constraints"), Texts{"33"});
    DisableEveryOracleConstraint();
    // A job that never ended, written while its NOT NULL was off.
    Session({"INSERT INTO job_history VALUES (203, To_Date('01/01/2001 00:00:00'), NULL, 'HR_REP', 40)"});

    const tooltest::ToolProcess plain = Run();
    EXPECT_EQ(plain.status, 0) << plain.err;
    const Texts left = Column(kOracleDisabled);
    // Enabling stopped at the NOT NULL, and every constraint after it in the catalogue's order stays off.
    ASSERT_GT(left.size(), 1u);
    EXPECT_NE(std::find(left.begin(), left.end(), "JOB_HISTORY JHIST_END_DATE_NN"), left.end());
    EXPECT_EQ(plain.err, std::string(kNotice) + std::to_string(left.size()) +
                             " constraints stay disabled; run again with --verbose to see which\n");

    const tooltest::ToolProcess verbose = Run({"--verbose", "--strict"});
    EXPECT_EQ(verbose.status, 4) << verbose.err;
    EXPECT_EQ(Named(tooltest::ReportLines(verbose.out, "disabled")), left) << verbose.out;
    // The failure and the constraints not reached are the ones left disabled.
    const Texts failed = tooltest::ReportLines(verbose.out, "failed");
    ASSERT_EQ(failed.size(), 1u) << verbose.out;
    EXPECT_EQ(failed[0].rfind("failed\tJOB_HISTORY\tJHIST_END_DATE_NN\talter table JOB_HISTORY enable "
                              "constraint JHIST_END_DATE_NN\t",
                              0),
              0u);
    Texts tried = Named(tooltest::ReportLines(verbose.out, "skipped"));
    for (const std::string& line : tooltest::ReportLines(verbose.out, "skipped"))
    {
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), "not tried: enabling stops at the first failure")
            << line;
        EXPECT_NE(line.find("\talter table "), std::string::npos) << line;
    }
    tried.push_back("JOB_HISTORY JHIST_END_DATE_NN");
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(tried, left);
    EXPECT_EQ(tooltest::ReportLines(verbose.out, "totals"),
              Texts{"totals\tstatements=" + std::to_string(left.size()) + "\tenabled=0\tfailed=1\tskipped=" +
                    std::to_string(left.size() - 1) + "\tdisabled=" + std::to_string(left.size())});
    EXPECT_EQ(verbose.err, std::string(kNotice) + std::to_string(left.size()) +
                               " constraints stay disabled; the disabled lines of --verbose name them\n");

    // Keeping going, every other constraint is enabled; the one the rows violate fails and is said.
    const tooltest::ToolProcess keepGoing = Run({"-k", "-v"});
    EXPECT_EQ(keepGoing.status, 0) << keepGoing.err;
    EXPECT_EQ(Column(kOracleDisabled), Texts{"JOB_HISTORY JHIST_END_DATE_NN"});
    EXPECT_EQ(Named(tooltest::ReportLines(keepGoing.out, "failed")), Texts{"JOB_HISTORY JHIST_END_DATE_NN"});
    EXPECT_EQ(tooltest::ReportLines(keepGoing.out, "skipped"), Texts{});
    EXPECT_EQ(tooltest::ReportLines(keepGoing.out, "disabled"),
              Texts{"disabled\tJOB_HISTORY\tJHIST_END_DATE_NN"});
    EXPECT_EQ(tooltest::ReportLines(keepGoing.out, "enabled").size(), left.size() - 1);
    EXPECT_EQ(keepGoing.err, std::string(kNotice) +
                                 "the failed and skipped lines of --verbose say which statements "
                                 "and why; 1 constraint stays disabled\n");
    // The database error is no longer the run's end: nothing of it is printed as one.
    EXPECT_EQ(keepGoing.out.find("SQLStatement: "), std::string::npos) << keepGoing.out;
}

TEST_F(StandInRunTest, OracleNameThatCannotBeReadWholeIsSkippedAndTheRunGoesOn)
{
    // A check whose name is 64 characters of two bytes each: longer than the 128 bytes the catalogue
    // read takes (as a name of single-byte characters in the database's character set becomes when
    // the client reads it in UTF-8).
    std::string wide = "CK_";
    for (int i = 0; i < 64; ++i)
    {
        wide += "\xC3\xA9";
    }
    Texts schema = kHrSchema;
    schema.push_back("ALTER TABLE jobs ADD CONSTRAINT \"" + wide + "\" CHECK (max_salary < 100000)");
    Create(tooltest::OracleSource(), schema);
    DisableEveryOracleConstraint();

    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Every other constraint, foreign keys and keys after the refused check included, is enabled.
    EXPECT_EQ(Column(kOracleDisabled), Texts{"JOBS " + wide});
    const Texts skipped = tooltest::ReportLines(run.out, "skipped");
    ASSERT_EQ(skipped.size(), 1u) << run.out;
    // The name as far as it came, whole characters only, marked as cut; no statement.
    std::string shown = "CK_";
    for (int i = 0; i < 62; ++i)
    {
        shown += "\xC3\xA9";
    }
    EXPECT_EQ(skipped[0].rfind("skipped\tJOBS\t" + shown +
                                   "...\t\tthe name in the catalogue is longer than the "
                                   "128 bytes that can be read",
                               0),
              0u)
        << skipped[0];
    EXPECT_NE(skipped[0].find("ORA-01406"), std::string::npos) << skipped[0];
    EXPECT_EQ(tooltest::ReportLines(run.out, "failed"), Texts{});
    EXPECT_EQ(tooltest::ReportLines(run.out, "enabled").size(), 33u);
    EXPECT_EQ(tooltest::ReportLines(run.out, "disabled"), Texts{"disabled\tJOBS\t" + shown + "..."});
    EXPECT_EQ(run.err, std::string(kNotice) +
                           "the failed and skipped lines of --verbose say which statements and "
                           "why; 1 constraint stays disabled\n");
    EXPECT_EQ(run.out.find("SQLStatement: "), std::string::npos) << run.out;
}

namespace
{
// The small HR schema of the lost-connection runs on the private server (toolsources.h): departments
// and employees refer to each other, a job history with a composite key refers to both; a superuser
// switches the foreign keys' triggers off.
class PostgreSqlLeftTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { tooltest::InitLibraryForTests(); }
    static void TearDownTestSuite() { ReleaseMessageLib(); }

    void SetUp() override
    {
        WQ_REQUIRE_POSTGRESQL();
        itsDatabaseP = std::make_unique<pgtest::Database>();
        const tooltest::LostTransaction hr = tooltest::PostgresqlSource().lost;
        itsDatabaseP->Run(false, hr.schema);
        itsDatabaseP->Run(true, hr.superuserSchema);
        char scratch[] = "/tmp/wqpgleft-XXXXXX";
        ASSERT_NE(::mkdtemp(scratch), nullptr);
        itsScratch = scratch;
    }

    void TearDown() override
    {
        if (!itsScratch.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(itsScratch, ignored);
        }
    }

    Texts Arguments(const Texts& prmOptions) const
    {
        Texts arguments{"./enableconstraints",
                        std::string("user:") + std::getenv("WQ_PG_SUPERUSER"),
                        "psw:p",
                        "dsn:wq_pg",
                        "db:" + itsDatabaseP->Name(),
                        "dbtype:postgresql"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        return arguments;
    }

    std::unique_ptr<pgtest::Database> itsDatabaseP;
    std::string itsScratch;
};
} // namespace

TEST_F(PostgreSqlLeftTest, OrdinaryOwnerIsToldWhichKeysStayDisabled)
{
    // Without a superuser's right the triggers stay off; a check added unchecked is validated.
    itsDatabaseP->Run(false,
                      {"ALTER TABLE employees ADD CONSTRAINT emp_name_ck CHECK (last_name <> '') NOT VALID"});
    Texts arguments = Arguments({"--verbose", "--strict"});
    arguments[1] = "user:u";
    const tooltest::ToolProcess run =
        tooltest::RunToolProgram(arguments, {}, itsScratch + "/out", itsScratch + "/err");
    EXPECT_EQ(run.status, 4) << run.err;
    const Texts left = itsDatabaseP->Column(pgtest::kDisabledKeyTriggers);
    EXPECT_EQ(left.size(), 5u);
    Texts shown;
    for (const std::string& name : Named(tooltest::ReportLines(run.out, "disabled")))
    {
        shown.push_back(name.substr(name.find(' ') + 1));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, left) << run.out;
    EXPECT_NE(run.err.find("5 constraints stay disabled"), std::string::npos) << run.err;
    EXPECT_EQ(itsDatabaseP->Column("SELECT conname FROM pg_constraint WHERE NOT convalidated"), Texts{});
}

TEST_F(StandInRunTest, SqlServerConstraintsOfEverySchemaThatStayOffOrUntrustedAreListed)
{
    // An order schema beside dbo: the rows of one of its orders name a customer that does not exist.
    Create(tooltest::SqlServerSource(),
           {"create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
            "create schema sales",
            "create table sales.orders (id int primary key, cust_id int constraint fk_sales_cust references "
            "customer(id), qty int constraint ck_sales_qty check (qty > 0))",
            "insert into customer values (1, 5)", "ALTER TABLE customer NOCHECK CONSTRAINT ALL",
            "ALTER TABLE sales.orders NOCHECK CONSTRAINT ALL",
            "insert into sales.orders values (10, 99, 1)"});
    const char* const notTrusted =
        "select s.name + '.' + t.name + ' ' + o.name from sys.foreign_keys o, sys.tables t, sys.schemas s "
        "where "
        "o.parent_object_id = t.object_id and t.schema_id = s.schema_id and o.is_not_trusted = 1 union all "
        "select s.name + '.' + t.name + ' ' + o.name from sys.check_constraints o, sys.tables t, sys.schemas "
        "s "
        "where o.parent_object_id = t.object_id and t.schema_id = s.schema_id and o.is_not_trusted = 1 order "
        "by 1";

    // Checking the rows, the orders' table fails: its constraints stay off, and are listed by schema.
    const tooltest::ToolProcess run = Run({"--validate", "--verbose", "--strict"});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(Column(notTrusted), (Texts{"sales.orders ck_sales_qty", "sales.orders fk_sales_cust"}));
    EXPECT_EQ(tooltest::ReportLines(run.out, "disabled"),
              (Texts{"disabled\tsales.orders\tck_sales_qty", "disabled\tsales.orders\tfk_sales_cust"}))
        << run.out;
    EXPECT_NE(run.err.find("; 2 constraints stay disabled"), std::string::npos) << run.err;
}

TEST_F(StandInRunTest, SqlServerValidateDoesNotCountNotForReplicationConstraintsAsUntrusted)
{
    // A replicated order schema: the orders' customer key and the lines' quantity check are NOT FOR
    // REPLICATION, which the product never trusts; the lines' order key is an ordinary one, added
    // without its rows checked.
    Create(tooltest::SqlServerSource(),
           {"create table customer (id int primary key, name varchar(30) not null)",
            "create table orders (id int primary key, cust_id int not null, constraint fk_orders_cust "
            "foreign key (cust_id) references customer(id) on delete cascade not for replication)",
            "create table order_lines (order_id int not null, line_no int not null, qty int constraint "
            "ck_lines_qty check not for replication (qty > 0), primary key (order_id, line_no))",
            "alter table order_lines with nocheck add constraint fk_lines_order foreign key (order_id) "
            "references orders(id)",
            "insert into customer values (1, 'Alfreds')", "insert into orders values (10, 1)",
            "insert into order_lines values (10, 1, 3)"});
    const std::string state =
        "name + case is_not_trusted when 1 then ' untrusted' else ' trusted' end + case "
        "is_not_for_replication when 1 then ' nfr' else '' end";
    const std::string trust = "select " + state + " from sys.foreign_keys union all select " + state +
                              " from sys.check_constraints order by 1";
    ASSERT_EQ(Column(trust), (Texts{"ck_lines_qty untrusted nfr", "fk_lines_order untrusted",
                                    "fk_orders_cust untrusted nfr"}));

    const tooltest::ToolProcess run = Run({"--validate", "--verbose", "--strict"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(tooltest::ReportLines(run.out, "disabled"), Texts{}) << run.out;
    EXPECT_EQ(tooltest::ReportLines(run.out, "failed"), Texts{}) << run.out;
    // The ordinary key is trusted now; the others stay as the product keeps them, and are enforced.
    EXPECT_EQ(Column(trust), (Texts{"ck_lines_qty untrusted nfr", "fk_lines_order trusted",
                                    "fk_orders_cust untrusted nfr"}));
    EXPECT_THROW(Session({"insert into orders values (11, 99)"}), wqstandin::Error);
}

TEST_F(PostgreSqlLeftTest, KeyOfAPartitionedTableThatStaysDisabledIsCountedOnce)
{
    // The orders of each year in a partition of their own; the key's copies on the partitions carry its
    // identity.
    itsDatabaseP->Run(false,
                      {"CREATE TABLE orders (order_id int, employee_id int CONSTRAINT ord_emp_fk "
                       "REFERENCES employees, order_date date) PARTITION BY RANGE (order_date)",
                       "CREATE TABLE orders_2024 PARTITION OF orders FOR VALUES FROM ('2024-01-01') TO "
                       "('2025-01-01')",
                       "CREATE TABLE orders_2025 PARTITION OF orders FOR VALUES FROM ('2025-01-01') TO "
                       "('2026-01-01')"});
    itsDatabaseP->Run(
        true, {"ALTER TABLE orders DISABLE TRIGGER ALL", "ALTER TABLE employees DISABLE TRIGGER ALL"});
    ASSERT_EQ(itsDatabaseP->Column("SELECT count(*)::text FROM pg_constraint WHERE conname = 'ord_emp_fk'"),
              Texts{"3"});
    Texts arguments = Arguments({"--verbose"});
    arguments[1] = "user:u";
    const tooltest::ToolProcess run =
        tooltest::RunToolProgram(arguments, {}, itsScratch + "/out", itsScratch + "/err");
    EXPECT_EQ(run.status, 0) << run.err;
    const Texts disabled = tooltest::ReportLines(run.out, "disabled");
    EXPECT_EQ(std::count(disabled.begin(), disabled.end(), "disabled\torders\tord_emp_fk"), 1) << run.out;
    for (const std::string& line : disabled)
    {
        EXPECT_EQ(line.find("orders_20"), std::string::npos) << line;
    }
    EXPECT_EQ(disabled.size(), itsDatabaseP->Column(pgtest::kDisabledKeyTriggers).size()) << run.out;
}

TEST_F(StandInRunTest, InformixConstraintsThatStayDisabledAreThoseAFreshConnectionFinds)
{
    // A stores schema whose customer table a DBA switched off as a whole, primary key included, and
    // an order row naming a customer that does not exist.
    Create(
        tooltest::InformixSource(),
        {"create table customer (customer_num serial primary key, lname char(15) not null constraint "
         "nn_lname, state char(2), check (state <> 'XX') constraint ck_state)",
         "create table orders (order_num serial primary key, customer_num integer references "
         "customer(customer_num) constraint fk_orders_cust, ship_weight decimal(8,2), check (ship_weight >= "
         "0) constraint ck_weight)",
         "create table items (item_num smallint, order_num integer references orders(order_num) constraint "
         "fk_items_order, quantity smallint, primary key (item_num, order_num) constraint pk_items)",
         "insert into customer values (101, 'Pauli', 'CA')", "insert into orders values (1001, 101, 20.40)",
         "set constraints for customer disabled", "set constraints fk_orders_cust, ck_weight disabled",
         "insert into orders values (1002, 999, 5.00)"});
    const char* const disabled =
        "select t.tabname || ' ' || c.constrname from sysconstraints c, sysobjstate os, systables t where "
        "c.constrname = os.name and c.tabid = os.tabid and os.objtype = 'C' and c.tabid = t.tabid and "
        "os.state = 'D' order by 1";
    const tooltest::ToolProcess run = Run({"--verbose", "--strict"});
    const Texts left = Column(disabled);
    // The key with the missing customer cannot be enabled.
    EXPECT_NE(std::find(left.begin(), left.end(), "orders fk_orders_cust"), left.end());
    EXPECT_EQ(Named(tooltest::ReportLines(run.out, "disabled")), left) << run.out;
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("; " + std::to_string(left.size()) +
                           (left.size() == 1 ? " constraint stays disabled" : " constraints stay disabled")),
              std::string::npos)
        << run.err;
    EXPECT_NE(
        tooltest::ReportLines(run.out, "totals").at(0).find("\tdisabled=" + std::to_string(left.size())),
        std::string::npos);
}
