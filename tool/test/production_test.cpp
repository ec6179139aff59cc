// The tool on a live database, end to end on the stand-ins: bounded lock waits, a run that stops when
// asked, locks held only as long as each table's own work, and the console texts of the tool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "toolprocess.h"
#include "wqstandin.h"
#include "wqstandintest.h"

namespace
{
using Texts = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point prmStart)
{
    return std::chrono::duration<double>(Clock::now() - prmStart).count();
}

Texts Lines(const std::string& prmText)
{
    Texts lines;
    std::istringstream in(prmText);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// The lines of a --verbose report that begin with prmKind and a tab.
Texts Report(const std::string& prmOut, const std::string& prmKind)
{
    Texts lines;
    for (const std::string& line : Lines(prmOut))
    {
        if (line.rfind(prmKind + "\t", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

bool Contains(const Texts& prmTexts, const std::string& prmText)
{
    for (const std::string& text : prmTexts)
    {
        if (text == prmText)
        {
            return true;
        }
    }
    return false;
}

// Three tables on each product; the constraints of customer, orders and invoice are disabled, and
// orders is the table the tests lock. On Oracle the locked table's constraint comes last (a failure
// ends the Oracle run).
struct ProductSchema
{
    const char* product;
    Texts setUp;
    const char* lockOrders;    // what a second session runs to hold orders
    const char* ordersPattern; // a part of the tool's statement on orders
    const char* lockInvoice;   // what a second session runs to hold invoice, the last table ("": none)
    const char* writeCustomer; // a write to customer, the first table
    const char* disabledQuery; // the constraints still disabled, one per row
};

const ProductSchema kSchemas[] = {
    {"sqlserver",
     {"create table customer (id int primary key, credit int constraint ck_credit check (credit >= 0))",
      "create table orders (id int primary key, cust_id int constraint fk_order_cust references "
      "customer(id))",
      "create table invoice (id int primary key, order_id int constraint fk_invoice_order references "
      "orders(id))",
      "insert into customer values (1, 10)", "ALTER TABLE customer NOCHECK CONSTRAINT ALL",
      "ALTER TABLE orders NOCHECK CONSTRAINT ALL", "ALTER TABLE invoice NOCHECK CONSTRAINT ALL"},
     "update orders set cust_id = cust_id",
     "ALTER TABLE [dbo].[orders]",
     "update invoice set order_id = order_id",
     "update customer set credit = credit + 1",
     "select name from sys.foreign_keys where is_disabled = 1 union all "
     "select name from sys.check_constraints where is_disabled = 1 order by 1"},
    {"informix",
     {"create table customer (id integer primary key, credit integer, check (credit >= 0) constraint "
      "ck_credit)",
      "create table orders (id integer primary key, cust_id integer references customer(id) constraint "
      "fk_order_cust)",
      "create table invoice (id integer primary key, order_id integer references orders(id) constraint "
      "fk_invoice_order)",
      "insert into customer values (1, 10)",
      "set constraints ck_credit, fk_order_cust, fk_invoice_order disabled"},
     "lock table orders in exclusive mode",
     "fk_order_cust",
     "lock table invoice in exclusive mode",
     "update customer set credit = credit + 1",
     "select name from sysobjstate where objtype = 'C' and state <> 'E' order by 1"},
    {"oracle",
     {"create table customer (id number(10) constraint pk_customer primary key, credit number(10) "
      "constraint ck_credit check (credit >= 0))",
      "create table orders (id number(10) constraint pk_orders primary key, cust_id number(10) constraint "
      "fk_order_cust references customer(id))",
      "alter table customer disable constraint ck_credit",
      "alter table orders disable constraint fk_order_cust"},
     "lock table orders in exclusive mode",
     "alter table ORDERS",
     "",
     "update customer set credit = credit + 1",
     "select lower(constraint_name) from user_constraints where status = 'DISABLED' order by 1"},
};

const ProductSchema& SchemaOf(const std::string& prmProduct)
{
    for (const ProductSchema& schema : kSchemas)
    {
        if (prmProduct == schema.product)
        {
            return schema;
        }
    }
    throw std::runtime_error("no schema for " + prmProduct);
}

bool OdbcConfigured()
{
    return std::getenv("ODBCINI") != nullptr && std::getenv("ODBCSYSINI") != nullptr;
}

class ProductionRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        itsDirectory = "/tmp/wqprod-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : itsDirectory)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::filesystem::remove_all(itsDirectory);
        std::filesystem::create_directories(itsDirectory);
    }
    void TearDown() override
    {
        itsHolderP.reset();
        std::error_code ignored;
        std::filesystem::remove_all(itsDirectory, ignored);
    }

    // A new stand-in database of the product with the schema of kSchemas.
    void Create(const std::string& prmProduct)
    {
        if (prmProduct != "oracle" && !OdbcConfigured())
        {
            GTEST_SKIP() << "no test ODBC configuration: run the tests under scripts/with-services";
        }
        itsHolderP.reset();
        itsProduct = prmProduct;
        itsDatabase = itsDirectory + "/" + prmProduct + std::to_string(++itsCount) + ".db";
        wqstandin::Product product = wqstandin::Product::SqlServer;
        ASSERT_TRUE(wqstandin::ParseProduct(prmProduct, product));
        wqstandin::CreateDatabase(itsDatabase, product);
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        for (const std::string& text : SchemaOf(prmProduct).setUp)
        {
            sessionP->Run(text);
        }
        wqstandin::ClearJournal(itsDatabase);
    }

    // A second session that holds orders until it rolls back.
    void HoldOrders()
    {
        itsHolderP = wqstandin::Session::Open(itsDatabase, "h", "p");
        itsHolderP->SetAutoCommit(false);
        itsHolderP->Run(SchemaOf(itsProduct).lockOrders);
    }
    void ReleaseOrders() { itsHolderP->Rollback(); }
    void HoldInvoice()
    {
        itsHolderP = wqstandin::Session::Open(itsDatabase, "h", "p");
        itsHolderP->SetAutoCommit(false);
        itsHolderP->Run(SchemaOf(itsProduct).lockInvoice);
    }

    Texts Arguments(const Texts& prmOptions) const
    {
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        arguments.insert(arguments.end(), prmOptions.begin(), prmOptions.end());
        arguments.insert(arguments.end(), {"user:u", "psw:p"});
        if (itsProduct == "oracle")
        {
            arguments.push_back("dsn:" + itsDatabase);
        }
        else
        {
            arguments.insert(arguments.end(),
                             {"dsn:wq_" + itsProduct, "db:" + itsDatabase, "dbtype:" + itsProduct});
        }
        return arguments;
    }

    tooltest::Environment Environment() const { return {{"LD_LIBRARY_PATH", WQ_OCI_DIR}}; }

    pid_t Start(const Texts& prmOptions)
    {
        return tooltest::StartToolProgram(Arguments(prmOptions), Environment(), itsDirectory + "/out",
                                          itsDirectory + "/err");
    }
    tooltest::ToolProcess Finish(pid_t prmChild)
    {
        return tooltest::FinishToolProgram(prmChild, itsDirectory + "/out", itsDirectory + "/err");
    }
    tooltest::ToolProcess Run(const Texts& prmOptions) { return Finish(Start(prmOptions)); }

    // Waits (up to 10 s) until the journal shows a statement that contains prmPart.
    bool WaitForStatement(const std::string& prmPart) const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline)
        {
            for (const std::string& text : wqstandin::JournalStatements(itsDatabase))
            {
                if (text.find(prmPart) != std::string::npos)
                {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Texts Disabled() const
    {
        auto sessionP = wqstandin::Session::Open(itsDatabase, "u", "p");
        Texts names;
        for (const auto& row : sessionP->Run(SchemaOf(itsProduct).disabledQuery))
        {
            names.push_back(row.at(0).AsText());
        }
        return names;
    }

    Texts Journal() const { return wqstandin::JournalStatements(itsDatabase); }

    std::string itsDirectory;
    std::string itsProduct;
    std::string itsDatabase;
    int itsCount = 0;
    std::unique_ptr<wqstandin::Session> itsHolderP;
};

// The line of the statement on orders in a --verbose report, "" when there is none.
std::string OrdersLine(const std::string& prmOut, const std::string& prmKind, const char* prmPatternP)
{
    for (const std::string& line : Report(prmOut, prmKind))
    {
        if (line.find(prmPatternP) != std::string::npos)
        {
            return line;
        }
    }
    return std::string();
}
} // namespace

TEST_F(ProductionRunTest, LockWaitIsBoundedByTheProductsOwnSettingAndTheRunGoesOn)
{
    struct Case
    {
        const char* product;
        Texts options;
        const char* sessionStatement; // null: none is sent
        const char* code;             // the product's lock error
        double waitsAtLeast;          // seconds the statement on orders waits before it fails
    };
    const Case cases[] = {
        {"sqlserver", {}, "SET LOCK_TIMEOUT 2000", "1222", 2},
        {"sqlserver", {"--lock-timeout=1"}, "SET LOCK_TIMEOUT 1000", "1222", 1},
        {"sqlserver", {"--lock-timeout", "0"}, "SET LOCK_TIMEOUT 0", "1222", 0},
        {"informix", {}, nullptr, "-244", 0},
        {"informix", {"--lock-timeout=1"}, "SET LOCK MODE TO WAIT 1", "-244", 1},
        {"informix", {"--lock-timeout=0"}, "SET LOCK MODE TO NOT WAIT", "-244", 0},
        {"oracle", {}, nullptr, "54", 0},
        {"oracle", {"--lock-timeout=1"}, "ALTER SESSION SET DDL_LOCK_TIMEOUT = 1", "54", 1},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.product + ::testing::PrintToString(c.options);
        SCOPED_TRACE(name);
        Create(c.product);
        if (IsSkipped())
        {
            return;
        }
        HoldOrders();
        Texts options = c.options;
        options.push_back("--verbose");
        const auto start = Clock::now();
        const tooltest::ToolProcess run = Run(options);
        const double took = SecondsSince(start);
        ReleaseOrders();

        EXPECT_EQ(run.status, 0) << run.err;
        const std::string failed = OrdersLine(run.out, "failed", SchemaOf(c.product).ordersPattern);
        EXPECT_NE(failed.find(std::string("\t") + c.code + "\t"), std::string::npos) << run.out;
        EXPECT_GE(took, c.waitsAtLeast);
        EXPECT_LT(took, c.waitsAtLeast + 8) << "the wait is bounded";
        const Texts journal = Journal();
        for (const std::string& text : journal)
        {
            const bool sessionSetting =
                text.rfind("SET LOCK", 0) == 0 || text.find("DDL_LOCK_TIMEOUT") != std::string::npos;
            if (sessionSetting)
            {
                EXPECT_TRUE(c.sessionStatement != nullptr && text == c.sessionStatement) << text;
            }
        }
        if (c.sessionStatement != nullptr)
        {
            EXPECT_TRUE(Contains(journal, c.sessionStatement));
        }
        // Only the locked table's constraint stays disabled: the others were enabled and kept.
        EXPECT_EQ(Disabled(), Texts{"fk_order_cust"});
    }
}

TEST_F(ProductionRunTest, StatementThatWaitsGetsItsLockWhenTheHolderEndsWithinTheTimeOut)
{
    for (const char* product : {"sqlserver", "informix", "oracle"})
    {
        SCOPED_TRACE(product);
        Create(product);
        if (IsSkipped())
        {
            return;
        }
        HoldOrders();
        const pid_t child = Start({"--lock-timeout=20", "--verbose"});
        ASSERT_TRUE(WaitForStatement(SchemaOf(product).ordersPattern));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ReleaseOrders();
        const tooltest::ToolProcess run = Finish(child);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(OrdersLine(run.out, "enabled", SchemaOf(product).ordersPattern), "") << run.out;
        EXPECT_EQ(Disabled(), Texts{});
    }
}

TEST_F(ProductionRunTest, EveryLineTheToolWritesOnStandardErrorBeginsWithItsName)
{
    Create("sqlserver");
    if (IsSkipped())
    {
        return;
    }
    wqstandin::AddLogin(itsDatabase, "u", "p");
    const std::string emptyDirectory = itsDirectory + "/nolib";
    std::filesystem::create_directories(emptyDirectory);
    struct Case
    {
        const char* name;
        Texts arguments;
        tooltest::Environment environment;
        int status;
        Texts contains; // texts of the lines, in order
    };
    const std::string db = "db:" + itsDatabase;
    const Case cases[] = {
        {"no password",
         {"user:u", "dsn:wq_sqlserver", db, "dbtype:sqlserver"},
         {},
         1,
         {"warning: no password given (psw:, -W or ENABLECONSTRAINTS_PASSWORD); the user name is tried as "
          "the "
          "password",
          "", "", "Login failed for user 'u'."}},
        {"a statement fails",
         {"user:u", "psw:p", "dsn:wq_sqlserver", db, "dbtype:sqlserver"},
         {},
         0,
         {"not every constraint could be enabled; run again with --verbose to see which statements failed "
          "and "
          "why"}},
        {"no client library",
         {"user:u", "psw:p", "dsn:" + itsDatabase},
         {{"LD_LIBRARY_PATH", emptyDirectory}},
         1,
         {"", "the client library libociw32.so could not be loaded: libociw32.so: cannot open shared object "
              "file: No such file or directory; LD_LIBRARY_PATH is " +
                  emptyDirectory}},
    };
    wqstandin::Fault fault;
    fault.pattern = "ALTER TABLE [dbo].[orders]";
    fault.native = 1222;
    fault.message = "Lock request time out period exceeded.";
    fault.times = 100;
    wqstandin::AddFault(itsDatabase, fault);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texts arguments{WQ_TOOL_DIR "/enableconstraints"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const tooltest::ToolProcess run =
            tooltest::RunToolProgram(arguments, c.environment, itsDirectory + "/out", itsDirectory + "/err");
        EXPECT_EQ(run.status, c.status) << run.err;
        const Texts lines = Lines(run.err);
        ASSERT_EQ(lines.size(), c.contains.size()) << run.err;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].rfind("enableconstraints: ", 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find(c.contains[i]), std::string::npos) << lines[i];
        }
    }
}

TEST_F(ProductionRunTest, FirstSignalCancelsTheStatementThatWaitsForALockAndKeepsWhatSucceeded)
{
    struct Case
    {
        const char* product;
        int signal;
        int status;
    };
    const Case cases[] = {{"sqlserver", SIGINT, 130},
                          {"informix", SIGTERM, 143},
                          {"oracle", SIGINT, 130},
                          {"sqlserver", SIGTERM, 143}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.signal));
        Create(c.product);
        if (IsSkipped())
        {
            return;
        }
        HoldOrders();
        // The statement on orders would wait half a minute for the lock.
        const pid_t child = Start({"--lock-timeout=30", "--verbose"});
        ASSERT_TRUE(WaitForStatement(SchemaOf(c.product).ordersPattern));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto signalled = Clock::now();
        ::kill(child, c.signal);
        const tooltest::ToolProcess run = Finish(child);
        const double took = SecondsSince(signalled);
        // The holder keeps its lock until the tool has ended.
        ReleaseOrders();

        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_LT(took, 5.0) << "the statement waiting for the lock was not cancelled";
        EXPECT_NE(OrdersLine(run.out, "skipped", SchemaOf(c.product).ordersPattern).find("\tinterrupted"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(Report(run.out, "failed"), Texts{}) << run.out;
        const std::string name = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_EQ(run.err.rfind("enableconstraints: interrupted by " + name + " after ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(" 1 cancelled, "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; the constraints enabled were kept\n"), std::string::npos) << run.err;
        // What was enabled before the signal lasts; the locked table's constraint stays disabled.
        const Texts disabled = Disabled();
        EXPECT_FALSE(Contains(disabled, "ck_credit")) << ::testing::PrintToString(disabled);
        EXPECT_TRUE(Contains(disabled, "fk_order_cust")) << ::testing::PrintToString(disabled);
    }
}

TEST_F(ProductionRunTest, TableIsLockedOnlyAsLongAsItsOwnStatementUnlessOneTransactionIsAskedFor)
{
    for (const char* product : {"sqlserver", "informix"})
    {
        for (const bool single : {false, true})
        {
            SCOPED_TRACE(std::string(product) + (single ? " --single-transaction" : ""));
            Create(product);
            if (IsSkipped())
            {
                return;
            }
            // The tool waits up to 20 s for invoice, the last table, which a second session holds.
            HoldInvoice();
            Texts options{"--lock-timeout=20", "--verbose"};
            if (single)
            {
                options.push_back("--single-transaction");
            }
            const pid_t child = Start(options);
            ASSERT_TRUE(
                WaitForStatement(product == std::string("sqlserver") ? "[invoice]" : "fk_invoice_order"));
            // Meanwhile a third session writes to customer, whose statement ran first; it waits for a
            // lock for at most 3 s.
            auto writerP = wqstandin::Session::Open(itsDatabase, "w", "p");
            writerP->SetAutoCommit(false);
            writerP->SetLockTimeout(3000);
            const auto start = Clock::now();
            bool wrote = true;
            std::string refusal;
            try
            {
                writerP->Run(SchemaOf(product).writeCustomer);
                writerP->Commit();
            }
            catch (const wqstandin::Error& e)
            {
                wrote = false;
                refusal = std::to_string(e.native);
                writerP->Rollback();
            }
            const double took = SecondsSince(start);
            int status = 0;
            const bool toolStillRuns = ::waitpid(child, &status, WNOHANG) == 0;
            ReleaseOrders();
            const tooltest::ToolProcess run = Finish(child);

            EXPECT_TRUE(toolStillRuns) << "the tool ended before the writer was done";
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Disabled(), Texts{});
            if (single)
            {
                // One transaction: customer stays locked until the end of the run.
                EXPECT_FALSE(wrote);
                EXPECT_EQ(refusal, product == std::string("sqlserver") ? "1222" : "-244");
                EXPECT_GE(took, 2.5);
            }
            else
            {
                // customer's statement was committed at once: the writer waits for nothing.
                EXPECT_TRUE(wrote) << refusal;
                EXPECT_LT(took, 2.5);
            }
        }
    }
}

TEST_F(ProductionRunTest, ToolKilledMidRunLeavesWhatItReportedEnabledAndNothingHalfDone)
{
    for (const char* product : {"sqlserver", "informix"})
    {
        SCOPED_TRACE(product);
        Create(product);
        if (IsSkipped())
        {
            return;
        }
        // The tool waits for invoice, the last table, when it is killed.
        HoldInvoice();
        const pid_t child = Start({"--lock-timeout=30", "--verbose"});
        const char* invoice = product == std::string("sqlserver") ? "[invoice]" : "fk_invoice_order";
        ASSERT_TRUE(WaitForStatement(invoice));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(child, SIGKILL);
        const tooltest::ToolProcess run = Finish(child);
        ReleaseOrders();

        // Every line written before the kill is one a fresh connection finds kept.
        const Texts enabled = Report(run.out, "enabled");
        EXPECT_FALSE(enabled.empty()) << run.out;
        EXPECT_EQ(OrdersLine(run.out, "enabled", invoice), "") << run.out;
        EXPECT_EQ(Disabled(), Texts{"fk_invoice_order"}) << run.out;
    }
}

TEST_F(ProductionRunTest, CommitThatFailsInTheMiddleKeepsWhatWasCommittedBeforeAndSendsNothingMore)
{
    Create("sqlserver");
    if (IsSkipped())
    {
        return;
    }
    // The commits of a run: the log-on's and its sequence connection's, then one per table
    // (m_dummy, customer, orders, invoice). The one after orders fails.
    wqstandin::Fault fault;
    fault.kind = "commit";
    fault.nth = 5;
    fault.native = 3998;
    fault.message = "Uncommittable transaction is detected at the end of the batch.";
    wqstandin::AddFault(itsDatabase, fault);
    const tooltest::ToolProcess run = Run({"--verbose"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err,
              "enableconstraints: the commit failed: " + fault.message +
                  "; the 2 statements committed before were kept, and no statement was sent after it\n");
    EXPECT_EQ(Report(run.out, "enabled").size(), 2u) << run.out;
    const std::string orders = OrdersLine(run.out, "failed", "[orders]");
    EXPECT_NE(orders.find("\t3998\tnot kept: the commit failed: " + fault.message), std::string::npos)
        << run.out;
    EXPECT_NE(OrdersLine(run.out, "skipped", "[invoice]").find("\tnot sent: a commit failed"),
              std::string::npos)
        << run.out;
    for (const std::string& text : Journal())
    {
        EXPECT_EQ(text.find("[invoice]"), std::string::npos) << text;
    }
    // What a fresh connection reads is what the report says: customer kept, orders and invoice not.
    EXPECT_EQ(Disabled(), (Texts{"fk_invoice_order", "fk_order_cust"}));
}

TEST_F(ProductionRunTest, VerboseLinesComeAsTheStatementsEnd)
{
    Create("sqlserver");
    if (IsSkipped())
    {
        return;
    }
    HoldInvoice();
    const pid_t child = Start({"--lock-timeout=20", "--verbose"});
    ASSERT_TRUE(WaitForStatement("[invoice]"));
    // While the tool waits for invoice, the lines of the tables before it are there already.
    const Texts soFar = Report(tooltest::ReadWholeFile(itsDirectory + "/out"), "enabled");
    ReleaseOrders();
    const tooltest::ToolProcess run = Finish(child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(soFar.size(), 3u) << ::testing::PrintToString(soFar);
    // Each line once, in order, and the totals at the end.
    const Texts enabled = Report(run.out, "enabled");
    ASSERT_EQ(enabled.size(), 4u) << run.out;
    EXPECT_EQ(Texts(enabled.begin(), enabled.begin() + 3), soFar);
    EXPECT_EQ(Report(run.out, "totals"), Texts{"totals\tstatements=4\tenabled=4\tfailed=0\tskipped=0"});
}

TEST_F(ProductionRunTest, ProgressLineShowsOnATerminalAndIsClearedAtTheEnd)
{
    Create("sqlserver");
    if (IsSkipped())
    {
        return;
    }
    // orders waits two seconds for its lock and fails: the run lasts more than a second.
    HoldOrders();
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0)
    {
        tooltest::ExecToolProgram(Arguments({"--lock-timeout=2"}), Environment());
    }
    ASSERT_GT(child, 0);
    const std::string screen = tooltest::ReadTerminal(master, 20000);
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ReleaseOrders();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    const std::size_t last = screen.rfind("\r\033[Kenabling constraints: 4 of 4 tables");
    ASSERT_NE(last, std::string::npos) << ::testing::PrintToString(screen);
    // The line is taken away before the notice that follows it.
    const std::size_t cleared = screen.find("\r\033[K", last + 1);
    ASSERT_NE(cleared, std::string::npos) << ::testing::PrintToString(screen);
    EXPECT_EQ(screen.find("enabling constraints", cleared), std::string::npos);
    EXPECT_NE(screen.find("enableconstraints: not every constraint could be enabled", cleared),
              std::string::npos)
        << ::testing::PrintToString(screen);

    // Standard error in a file: no progress line.
    Create("sqlserver");
    HoldOrders();
    const tooltest::ToolProcess run = Run({"--lock-timeout=2"});
    ReleaseOrders();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("enabling constraints"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

TEST_F(ProductionRunTest, OracleLogOnToAServerThatDoesNotAnswerEndsWithinTheConnectTimeOut)
{
    // The call interface library takes a host ADDRESS:PORT for a listener on the network, and waits
    // for it to answer; this one never does.
    tooltest::SilentServer silent(itsDirectory);
    ASSERT_TRUE(silent.Ready());
    Texts arguments{WQ_TOOL_DIR "/enableconstraints", "--connect-timeout=1", "user:u", "psw:p",
                    "dsn:127.0.0.1:" + std::to_string(silent.Port())};
    const auto start = Clock::now();
    const tooltest::ToolProcess run =
        tooltest::RunToolProgram(arguments, Environment(), itsDirectory + "/out", itsDirectory + "/err");
    const double took = SecondsSince(start);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 6.0) << "the log-on was not bounded";
    EXPECT_NE(run.err.find("ORA-01013"), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find("\nenableconstraints: the server did not answer within 1 second (--connect-timeout)\n"),
        std::string::npos)
        << run.err;
}
