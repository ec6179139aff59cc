// Plain ODBC calls through the real driver manager, against the stand-ins of the three products and,
// the same way, against the SQLite driver and PostgreSQL (when WQ_PG_DSN names a DSN).
#include "standintestutil.h"
#include "wqstandintest.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>

namespace
{

const char kSqliteDriver[] = WQ_ODBC_DRIVER_DIR "/libsqlite3odbc.so";

// Without a configuration from the test run (scripts/with-services), the tests write their own
// odbcinst.ini and odbc.ini with the DSNs the run would give.
class OdbcConfig : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (std::getenv("ODBCINI") && *std::getenv("ODBCINI"))
        {
            return;
        }
        const std::string dir = dir_.Path();
        std::ofstream(dir + "/odbcinst.ini") << "";
        std::ofstream ini(dir + "/odbc.ini");
        for (const char* p : {"sqlserver", "informix", "oracle"})
        {
            ini << "[wq_" << p << "]\nDriver=" << WQSTANDIN_DRIVER << "\nProduct=" << p
                << "\nDatabase=" << dir << "/standin-" << p << ".db\n\n";
        }
        ini << "[wq_sqlserver_noulong]\nDriver=" << WQSTANDIN_DRIVER
            << "\nProduct=sqlserver\nDatabase=" << dir << "/standin-noulong.db\nRefuseULong=1\n\n";
        ini << "[wq_sqlite]\nDriver=" << kSqliteDriver << "\nDatabase=" << dir << "/sqlite.db\n\n";
        ini.close();
        ::setenv("ODBCSYSINI", dir.c_str(), 1);
        ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    }

private:
    TempDir dir_;
};

const ::testing::Environment* const gblOdbcConfig = ::testing::AddGlobalTestEnvironment(new OdbcConfig);

struct Backend
{
    const char* name;
    const char* dsn; // null: taken from WQ_PG_DSN
    const char* dbmsName;
    bool standin;
    const char* timestampType;
    const char* binaryType; // null: binary columns are not tried
};

void PrintTo(const Backend& prmBackend, std::ostream* prmOut)
{
    *prmOut << prmBackend.name;
}

const Backend kBackends[] = {
    {"sqlserver", "wq_sqlserver", "Microsoft SQL Server", true, "datetime", "varbinary(16)"},
    {"informix", "wq_informix", "Informix", true, "datetime year to second", "byte"},
    {"oracle", "wq_oracle", "Oracle", true, "date", "raw(16)"},
    {"sqlite", "wq_sqlite", "SQLite", false, "timestamp", "blob"},
    {"postgresql", nullptr, "PostgreSQL", false, "timestamp", nullptr},
};

std::string Diagnostics(SQLSMALLINT prmType, SQLHANDLE prmHandle, SQLINTEGER* prmNative = nullptr)
{
    SQLCHAR state[6] = "", text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(prmType, prmHandle, 1, state, &native, text, sizeof text, &length)))
    {
        return "(no diagnostics)";
    }
    if (prmNative)
    {
        *prmNative = native;
    }
    return std::string(reinterpret_cast<char*>(state)) + " " + std::to_string(native) + " " +
           reinterpret_cast<char*>(text);
}

class OdbcTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        const Backend& b = GetParam();
        std::string dsn = b.dsn ? b.dsn : "";
        if (!b.dsn)
        {
            const char* pg = std::getenv("WQ_PG_DSN");
            if (!pg || !*pg)
            {
                const char* ci = std::getenv("CI");
                if (ci && std::string(ci) == "true")
                {
                    FAIL() << "WQ_PG_DSN is not set in CI: the PostgreSQL server did not start";
                }
                GTEST_SKIP() << "WQ_PG_DSN is not set: no PostgreSQL server was started for this run";
            }
            dsn = pg;
        }
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)));
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)));
        database_ = dir_.File(std::string(b.name) + ".db");
        // A braced value, as the library sends one; the test server's password is p.
        std::string in = "DSN=" + dsn + ";UID=u;PWD={p}";
        if (b.dsn)
        {
            in += ";DATABASE=" + database_ + ";CREATE=1";
        }
        SQLCHAR out[300];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(&in[0]), SQL_NTS, out,
                                              sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diagnostics(SQL_HANDLE_DBC, dbc_);
        connected_ = true;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_)));
        (void)SQLExecDirect(stmt_, Sql("DROP TABLE wq_rt"), SQL_NTS); // PostgreSQL keeps tables between runs
        (void)SQLFreeStmt(stmt_, SQL_CLOSE);
    }

    void TearDown() override
    {
        if (stmt_)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        }
        if (connected_)
        {
            (void)SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            SQLDisconnect(dbc_);
        }
        if (dbc_)
        {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        }
        if (env_)
        {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
        }
    }

    static SQLCHAR* Sql(const char* prmText)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(prmText));
    }

    void Exec(const std::string& prmText)
    {
        const SQLRETURN rc = SQLExecDirect(stmt_, Sql(prmText.c_str()), SQL_NTS);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << prmText << ": " << Diagnostics(SQL_HANDLE_STMT, stmt_);
        (void)SQLFreeStmt(stmt_, SQL_CLOSE);
    }

    long Count(const char* prmWhere = "")
    {
        SQLINTEGER n = -1;
        SQLLEN ind = 0;
        const std::string text = std::string("SELECT COUNT(*) FROM wq_rt") + prmWhere;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt_, Sql(text.c_str()), SQL_NTS)))
            << Diagnostics(SQL_HANDLE_STMT, stmt_);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 1, SQL_C_SLONG, &n, 0, &ind)));
        EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt_)));
        (void)SQLFreeStmt(stmt_, SQL_CLOSE);
        (void)SQLFreeStmt(stmt_, SQL_UNBIND);
        return n;
    }

    TempDir dir_;
    std::string database_;
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    bool connected_ = false;
};

TEST_P(OdbcTest, RoundTripThroughTheDriverManager)
{
    const Backend& b = GetParam();
    SQLCHAR dbms[50] = "";
    SQLSMALLINT length = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DBMS_NAME, dbms, sizeof dbms, &length)));
    EXPECT_STREQ(reinterpret_cast<char*>(dbms), b.dbmsName);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    if (b.standin)
    {
        wqstandin::ClearJournal(database_);
    }

    const bool binary = b.binaryType != nullptr;
    Exec(std::string("CREATE TABLE wq_rt (id INTEGER, name VARCHAR(20), amount FLOAT, created ") +
         b.timestampType + ", code INTEGER, big INTEGER" +
         (binary ? std::string(", data ") + b.binaryType : "") + ")");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT)));

    // A prepared insert, executed three times with new values in the same bound variables.
    const std::string insert = std::string("INSERT INTO wq_rt (id, name, amount, created, code, big") +
                               (binary ? ", data" : "") + ") VALUES (?, ?, ?, ?, ?, ?" +
                               (binary ? ", ?" : "") + ")";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(stmt_, Sql(insert.c_str()), SQL_NTS)))
        << Diagnostics(SQL_HANDLE_STMT, stmt_);
    SQLINTEGER id = 0;
    char name[21] = "";
    double amount = 0;
    SQL_TIMESTAMP_STRUCT created{};
    SQLUINTEGER code = 0;
    SQLINTEGER big = 0;
    unsigned char data[4] = {0, 1, 2, 3};
    SQLLEN createdInd = 0, dataLength = sizeof data;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 20, 0, name, 21, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(stmt_, 4, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19,
                                               0, &created, 16, &createdInd)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 5, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_INTEGER, 0, 0, &code, 0, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 6, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &big, 0, nullptr)));
    if (binary)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(stmt_, 7, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                                   sizeof data, 0, data, sizeof data, &dataLength)));
    }
    for (int i = 1; i <= 3; ++i)
    {
        id = i;
        std::snprintf(name, sizeof name, "name %d", i);
        amount = i + 0.25;
        created = SQL_TIMESTAMP_STRUCT{2024, 1, static_cast<SQLUSMALLINT>(i), 10, 5, 7, 0};
        code = 3000000u + static_cast<SQLUINTEGER>(i);
        big = -i;
        data[0] = static_cast<unsigned char>(i);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(stmt_))) << Diagnostics(SQL_HANDLE_STMT, stmt_);
    }
    (void)SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT)));

    // Rolled back work is gone; an update that touches no row answers no data.
    Exec("INSERT INTO wq_rt (id, name) VALUES (99, 'gone')");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK)));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(SQLExecDirect(stmt_, Sql("UPDATE wq_rt SET name = 'x' WHERE id = 42"), SQL_NTS), SQL_NO_DATA);
    (void)SQLFreeStmt(stmt_, SQL_CLOSE);

    // Bound columns of every type, 64-bit indicators.
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLExecDirect(stmt_,
                      Sql(binary ? "SELECT id, name, amount, created, code, big, data FROM wq_rt ORDER BY id"
                                 : "SELECT id, name, amount, created, code, big FROM wq_rt ORDER BY id"),
                      SQL_NTS)))
        << Diagnostics(SQL_HANDLE_STMT, stmt_);
    SQLINTEGER gotId = 0, gotBig = 0;
    char gotName[21];
    double gotAmount = 0;
    SQL_TIMESTAMP_STRUCT gotCreated{};
    SQLUINTEGER gotCode = 0;
    unsigned char gotData[16] = {};
    SQLLEN ind[7] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 1, SQL_C_SLONG, &gotId, 0, &ind[0])));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 2, SQL_C_CHAR, gotName, sizeof gotName, &ind[1])));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 3, SQL_C_DOUBLE, &gotAmount, 0, &ind[2])));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 4, SQL_C_TIMESTAMP, &gotCreated, 16, &ind[3])));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 5, SQL_C_ULONG, &gotCode, 0, &ind[4])));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 6, SQL_C_LONG, &gotBig, 0, &ind[5])));
    if (binary)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 7, SQL_C_BINARY, gotData, sizeof gotData, &ind[6])));
    }
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt_))) << Diagnostics(SQL_HANDLE_STMT, stmt_);
        EXPECT_EQ(gotId, i);
        EXPECT_EQ(std::string(gotName), "name " + std::to_string(i));
        EXPECT_EQ(ind[1], 6);
        EXPECT_DOUBLE_EQ(gotAmount, i + 0.25);
        EXPECT_EQ(gotCreated.year, 2024);
        EXPECT_EQ(gotCreated.day, i);
        EXPECT_EQ(gotCreated.second, 7);
        EXPECT_EQ(gotCode, 3000000u + static_cast<SQLUINTEGER>(i));
        EXPECT_EQ(gotBig, -i);
        if (binary)
        {
            EXPECT_EQ(ind[6], 4);
            EXPECT_EQ(gotData[0], i);
            EXPECT_EQ(gotData[3], 3);
        }
    }
    EXPECT_EQ(SQLFetch(stmt_), SQL_NO_DATA);
    (void)SQLFreeStmt(stmt_, SQL_CLOSE);
    (void)SQLFreeStmt(stmt_, SQL_UNBIND);

    // A rowset of three through SQLExtendedFetch, column-wise.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt_, Sql("SELECT id, name FROM wq_rt ORDER BY id"), SQL_NTS)));
    SQLINTEGER ids[3] = {};
    char names[3][21] = {};
    SQLLEN idInd[3], nameInd[3];
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 1, SQL_C_SLONG, ids, 0, idInd)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt_, 2, SQL_C_CHAR, names, 21, nameInd)));
    SQLULEN fetched = 0;
    SQLUSMALLINT status[3] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExtendedFetch(stmt_, SQL_FETCH_NEXT, 0, &fetched, status)))
        << Diagnostics(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(ids[2], 3);
    EXPECT_STREQ(names[1], "name 2");
    (void)SQLFreeStmt(stmt_, SQL_CLOSE);
    (void)SQLFreeStmt(stmt_, SQL_UNBIND);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0)));

    // A parameter array of three rows in one execution.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(stmt_, Sql("INSERT INTO wq_rt (id, name) VALUES (?, ?)"), SQL_NTS)));
    SQLINTEGER arrayIds[3] = {11, 12, 13};
    char arrayNames[3][8] = {"eleven", "twelve", "thirty"};
    SQLLEN arrayNameInd[3] = {SQL_NTS, SQL_NTS, SQL_NULL_DATA};
    SQLULEN processed = 0;
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, arrayIds, 0, nullptr)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 7, 0,
                                               arrayNames, 8, arrayNameInd)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(stmt_))) << Diagnostics(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(processed, 3u);
    SQLLEN rows = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLRowCount(stmt_, &rows)));
    EXPECT_GE(rows, 1); // 3 on most drivers, the last set's count on PostgreSQL
    (void)SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT)));
    EXPECT_EQ(Count(" WHERE id > 10"), 3);
    EXPECT_EQ(Count(" WHERE name IS NULL"), 1);

    if (b.standin)
    {
        const std::vector<std::string> texts = wqstandin::JournalStatements(database_);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), insert), 3);
        EXPECT_EQ(texts.at(0).rfind("CREATE TABLE wq_rt", 0), 0u);
        EXPECT_EQ(texts.back(), "SELECT COUNT(*) FROM wq_rt WHERE name IS NULL");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& prmInfo) { return prmInfo.param.name; });

// ---- stand-in specifics through ODBC ---------------------------------------------------------------

class StandinOdbcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)));
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
    }
    void TearDown() override
    {
        for (SQLHDBC dbc : dbcs_)
        {
            (void)SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    // Connects to the database, creating it when it does not exist unless prmCreate is false.
    SQLHDBC Connect(const std::string& prmDsn, const std::string& prmDatabase, SQLRETURN* prmResult = nullptr,
                    const std::string& prmPassword = "p", bool prmCreate = true)
    {
        SQLHDBC dbc = SQL_NULL_HDBC;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc)));
        std::string in = "DSN=" + prmDsn + ";UID=u;PWD={" + prmPassword + "};DATABASE=" + prmDatabase;
        if (prmCreate)
        {
            in += ";CREATE=1";
        }
        const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(&in[0]), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (prmResult)
        {
            *prmResult = rc;
        }
        else
        {
            EXPECT_TRUE(SQL_SUCCEEDED(rc)) << Diagnostics(SQL_HANDLE_DBC, dbc);
        }
        dbcs_.push_back(dbc);
        return dbc;
    }
    SQLRETURN Run(SQLHDBC prmDbc, const std::string& prmText, SQLINTEGER* prmNative = nullptr,
                  std::string* prmMessage = nullptr)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, prmDbc, &stmt)));
        const SQLRETURN rc =
            SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(prmText.c_str())), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        {
            const std::string diag = Diagnostics(SQL_HANDLE_STMT, stmt, prmNative);
            if (prmMessage)
            {
                *prmMessage = diag;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rc;
    }

    TempDir dir_;
    SQLHENV env_ = SQL_NULL_HENV;
    std::vector<SQLHDBC> dbcs_;
};

TEST_F(StandinOdbcTest, ScriptedFailureReachesTheCallerWithItsCode)
{
    const std::string db = dir_.File("faults.db");
    SQLHDBC dbc = Connect("wq_informix", db);
    ASSERT_EQ(Run(dbc, "create table t (a integer)"), SQL_SUCCESS);
    wqstandin::Fault f;
    f.pattern = "from t";
    f.native = -244;
    f.message = "Could not do a physical-order read to fetch next row.";
    wqstandin::AddFault(db, f);
    SQLINTEGER native = 0;
    std::string message;
    EXPECT_EQ(Run(dbc, "select a from t", &native, &message), SQL_ERROR);
    EXPECT_EQ(native, -244);
    EXPECT_NE(message.find("Could not do a physical-order read"), std::string::npos) << message;
    EXPECT_EQ(Run(dbc, "select a from t"), SQL_SUCCESS);

    f.kind = "connect";
    f.native = -908;
    f.message = "Attempt to connect to database server failed.";
    wqstandin::AddFault(db, f);
    SQLRETURN rc = SQL_SUCCESS;
    SQLHDBC refused = Connect("wq_informix", db, &rc);
    EXPECT_EQ(rc, SQL_ERROR);
    native = 0;
    Diagnostics(SQL_HANDLE_DBC, refused, &native);
    EXPECT_EQ(native, -908);
}

TEST_F(StandinOdbcTest, DatabaseWithLoginsRefusesAWrongPasswordWithoutShowingIt)
{
    const std::string db = dir_.File("logins.db");
    wqstandin::CreateDatabase(db, wqstandin::Product::SqlServer);
    wqstandin::AddLogin(db, "u", "right;pw");
    SQLRETURN rc = SQL_SUCCESS;
    Connect("wq_sqlserver", db, &rc, "right;pw");
    EXPECT_TRUE(SQL_SUCCEEDED(rc));
    SQLHDBC refused = Connect("wq_sqlserver", db, &rc, "wrong;pw");
    EXPECT_EQ(rc, SQL_ERROR);
    SQLINTEGER native = 0;
    const std::string diag = Diagnostics(SQL_HANDLE_DBC, refused, &native);
    EXPECT_EQ(native, 18456) << diag;
    EXPECT_EQ(diag.substr(0, 5), "28000") << diag;
    EXPECT_EQ(diag.find("wrong"), std::string::npos) << diag;
}

TEST_F(StandinOdbcTest, LockHeldByOneConnectionFailsAnother)
{
    const std::string db = dir_.File("locks.db");
    SQLHDBC first = Connect("wq_sqlserver", db);
    SQLHDBC second = Connect("wq_sqlserver", db);
    ASSERT_EQ(Run(first, "create table M_Sequence (TableName varchar(30), CurVal int)"), SQL_SUCCESS);
    ASSERT_EQ(Run(first, "insert into M_Sequence values ('ORDERS', 100)"), SQL_SUCCESS);
    for (SQLHDBC dbc : {first, second})
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    }
    ASSERT_EQ(Run(second, "SET LOCK_TIMEOUT 0"), SQL_SUCCESS);
    const char* lockingRead =
        "SELECT M_Sequence.Curval FROM M_Sequence (UPDLOCK)  WHERE M_Sequence.TableName='ORDERS'";
    ASSERT_EQ(Run(first, lockingRead), SQL_SUCCESS);
    SQLINTEGER native = 0;
    std::string message;
    EXPECT_EQ(Run(second, lockingRead, &native, &message), SQL_ERROR);
    EXPECT_EQ(native, 1222) << message;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, first, SQL_COMMIT)));
    EXPECT_EQ(Run(second, lockingRead), SQL_SUCCESS);
}

TEST_F(StandinOdbcTest, RefusedUnsignedParameterCanBeBoundAgainAsSigned)
{
    SQLHDBC dbc = Connect("wq_sqlserver_noulong", dir_.File("noulong.db"));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));
    SQLUINTEGER value = 7;
    EXPECT_EQ(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_INTEGER, 0, 0, &value, 0, nullptr),
              SQL_ERROR);
    EXPECT_EQ(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, 0, nullptr),
              SQL_SUCCESS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(StandinOdbcTest, InfoTheLibraryAsksFor)
{
    const struct
    {
        const char* dsn;
        SQLUSMALLINT commitBehaviour;
    } cases[] = {
        {"wq_sqlserver", SQL_CB_CLOSE}, {"wq_informix", SQL_CB_PRESERVE}, {"wq_oracle", SQL_CB_PRESERVE}};
    for (const auto& c : cases)
    {
        SQLHDBC dbc = Connect(c.dsn, dir_.File(std::string(c.dsn) + ".db"));
        SQLUSMALLINT behaviour = 99;
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)));
        EXPECT_EQ(behaviour, c.commitBehaviour) << c.dsn;
        char joins[5] = "";
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_OUTER_JOINS, joins, sizeof joins, nullptr)));
        EXPECT_EQ(joins[0], 'Y');
        SQLUINTEGER isolation = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
            dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &isolation, 4, nullptr)));
        EXPECT_EQ(isolation, static_cast<SQLUINTEGER>(SQL_TXN_READ_COMMITTED));
    }
    // A database file of one product is not served as another.
    SQLRETURN rc = SQL_SUCCESS;
    Connect("wq_oracle", dir_.File("wq_sqlserver.db"), &rc);
    EXPECT_EQ(rc, SQL_ERROR);
}

TEST_F(StandinOdbcTest, UnknownDatabaseIsRefusedWithTheProductsErrorUnlessCreationIsAsked)
{
    const struct
    {
        const char* dsn;
        SQLINTEGER native;
    } cases[] = {{"wq_sqlserver", 4060}, {"wq_informix", -329}, {"wq_oracle", 12154}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dsn);
        const std::string db = dir_.File(std::string("missing-") + c.dsn + ".db");
        SQLRETURN rc = SQL_SUCCESS;
        SQLHDBC refused = Connect(c.dsn, db, &rc, "p", false);
        EXPECT_EQ(rc, SQL_ERROR);
        SQLINTEGER native = 0;
        const std::string diag = Diagnostics(SQL_HANDLE_DBC, refused, &native);
        EXPECT_EQ(native, c.native) << diag;
        EXPECT_FALSE(std::ifstream(db).good()) << "a refused database is not created";
        Connect(c.dsn, db, &rc, "p", true);
        EXPECT_TRUE(SQL_SUCCEEDED(rc));
        EXPECT_TRUE(std::ifstream(db).good());
    }
}

TEST_F(StandinOdbcTest, DisconnectWithAnOpenTransactionIsRefusedAndTheConnectionStays)
{
    const std::string db = dir_.File("open.db");
    SQLHDBC dbc = Connect("wq_sqlserver", db);
    ASSERT_EQ(Run(dbc, "create table t (a int)"), SQL_SUCCESS);
    EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS) << "auto-commit leaves nothing open";
    dbc = Connect("wq_sqlserver", db);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS) << "no statement ran: no transaction";
    dbc = Connect("wq_sqlserver", db);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    ASSERT_EQ(Run(dbc, "insert into t values (1)"), SQL_SUCCESS);
    EXPECT_EQ(SQLDisconnect(dbc), SQL_ERROR);
    EXPECT_EQ(Diagnostics(SQL_HANDLE_DBC, dbc).substr(0, 5), "25000");
    // Still connected, with its work: it can go on and commit.
    EXPECT_EQ(Run(dbc, "insert into t values (2)"), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT)));
    EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
    auto sessionP = wqstandin::Session::Open(db, "u", "p");
    EXPECT_EQ(sessionP->Run("select count(*) from t").at(0).at(0).AsText(), "2");
}

// A commit that fails while it completes the transaction (here a scripted failure of its own write,
// as SQL Server fails a commit whose session is chosen as a deadlock victim) is reported through
// SQLEndTran, and the transaction is rolled back whole: a fresh session finds neither its row nor its
// dropped table gone, and the connection is out of the transaction.
TEST_F(StandinOdbcTest, CommitThatFailsInItsOwnWriteIsReportedAndLeavesNothingOfTheTransaction)
{
    const std::string db = dir_.File("commit.db");
    SQLHDBC dbc = Connect("wq_sqlserver", db);
    ASSERT_EQ(Run(dbc, "create table customer (id int primary key)"), SQL_SUCCESS);
    ASSERT_EQ(Run(dbc, "create table orders (id int primary key)"), SQL_SUCCESS);
    ASSERT_EQ(Run(dbc, "insert into orders values (10)"), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    ASSERT_EQ(Run(dbc, "insert into customer values (1)"), SQL_SUCCESS);
    ASSERT_EQ(Run(dbc, "drop table orders"), SQL_SUCCESS);
    wqstandin::Fault f;
    f.kind = "commit-write";
    f.native = 1205;
    f.sqlState = "40001";
    f.message = "Transaction (Process ID 53) was deadlocked on lock resources with another process and has "
                "been chosen as the deadlock victim. Rerun the transaction.";
    wqstandin::AddFault(db, f);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_ERROR);
    SQLINTEGER native = 0;
    const std::string diagnostics = Diagnostics(SQL_HANDLE_DBC, dbc, &native);
    EXPECT_EQ(native, 1205);
    EXPECT_EQ(diagnostics.substr(0, 5), "40001") << diagnostics;
    {
        auto freshP = wqstandin::Session::Open(db, "u", "p");
        EXPECT_EQ(freshP->Run("select count(*) from customer").at(0).at(0).AsText(), "0");
        // The dropped table is back with its row.
        EXPECT_EQ(freshP->Run("select count(*) from orders").at(0).at(0).AsText(), "1");
    }
    EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS) << "the failed commit ended the transaction";
}

TEST_F(StandinOdbcTest, InformixWithoutLoggingHasOnlyAutoCommit)
{
    const std::string db = dir_.File("nolog.db");
    wqstandin::CreateDatabase(db, wqstandin::Product::Informix, false);
    SQLHDBC dbc = Connect("wq_informix", db);
    SQLUSMALLINT capable = 99;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)));
    EXPECT_EQ(capable, SQL_TC_NONE);
    EXPECT_EQ(
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_ERROR);
    SQLINTEGER native = 0;
    EXPECT_EQ(Diagnostics(SQL_HANDLE_DBC, dbc, &native).substr(0, 5), "HYC00");
    EXPECT_EQ(native, -256);
    SQLUINTEGER autoCommit = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr)));
    EXPECT_EQ(autoCommit, static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_ON));
    for (const char* text : {"BEGIN WORK", "COMMIT WORK", "ROLLBACK WORK"})
    {
        native = 0;
        EXPECT_EQ(Run(dbc, text, &native), SQL_ERROR) << text;
        EXPECT_EQ(native, -256) << text;
    }
    // Every statement is permanent at once; ending the transaction that is not there succeeds.
    ASSERT_EQ(Run(dbc, "create table t (a integer)"), SQL_SUCCESS);
    ASSERT_EQ(Run(dbc, "insert into t values (1)"), SQL_SUCCESS);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK)));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT)));
    EXPECT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
    auto sessionP = wqstandin::Session::Open(db, "u", "p");
    EXPECT_EQ(sessionP->Run("select count(*) from t").at(0).at(0).AsText(), "1");
}

} // namespace
