// Keys and schemas as the products have them: Informix primary keys switched off with their table's
// other constraints, and SQL Server's schemas, each with tables of its own.
#include "standintestutil.h"
#include "wqstandin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wqstandin::Error;
using wqstandin::Product;
using wqstandin::Session;

namespace
{
// The first cell of the first row, or "<none>".
std::string First(Session& prmSession, const std::string& prmQuery)
{
    const auto rows = prmSession.Run(prmQuery);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0].IsNull() ? "NULL" : rows[0][0].AsText();
}

// Every row, its cells joined by "|", the rows by " ".
std::string All(Session& prmSession, const std::string& prmQuery)
{
    std::string out;
    for (const auto& row : prmSession.Run(prmQuery))
    {
        std::string line;
        for (const auto& cell : row)
        {
            line += (line.empty() ? "" : "|") + (cell.IsNull() ? std::string("NULL") : cell.AsText());
        }
        out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

struct Refusal
{
    const char* statement;
    int native;
    const char* message; // a part of the product's text
};

// Runs each statement; each must fail with its code and text.
void ExpectRefusals(Session& prmSession, const std::vector<Refusal>& prmCases)
{
    for (const Refusal& c : prmCases)
    {
        SCOPED_TRACE(c.statement);
        try
        {
            prmSession.Run(c.statement);
            ADD_FAILURE() << "not refused";
        }
        catch (const Error& e)
        {
            EXPECT_EQ(e.native, c.native);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
} // namespace

TEST(StandinInformixKeys, TablesConstraintsSwitchedOffTogetherTakeThePrimaryKeyWithThem)
{
    TempDir dir;
    const std::string path = dir.File("keys.db");
    wqstandin::CreateDatabase(path, Product::Informix);
    auto session = Session::Open(path, "informix", "pw");
    session->Run("create table customer (customer_num integer, lname char(15), primary key (customer_num) "
                 "constraint pk_customer)");
    session->Run("create table orders (order_num integer primary key constraint pk_orders, customer_num "
                 "integer references customer(customer_num) constraint fk_orders_cust)");
    session->Run("insert into customer values (101, 'Pauli')");
    session->Run("set constraints for customer disabled");
    session->Run("set constraints for orders disabled");
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|D pk_customer|D pk_orders|D");
    // A disabled primary key lets a duplicate in, and the disabled foreign key an orphan.
    session->Run("insert into customer values (101, 'Sadler')");
    session->Run("insert into orders values (1001, 999)");
    EXPECT_EQ(First(*session, "select count(*) from customer where customer_num = 101"), "2");

    ExpectRefusals(*session,
                   {
                       // The rows break the key: it stays off.
                       {"set constraints pk_customer enabled", -971, "Integrity violations detected."},
                       // A foreign key cannot be enabled while the key it refers to is off.
                       {"set constraints fk_orders_cust enabled", -297,
                        "Cannot find unique constraint or primary key on referenced table (customer)."},
                   });
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|D pk_customer|D pk_orders|D");

    // Once the duplicate is gone the key comes back, and enforces again; in one statement the key goes
    // before the foreign key that refers to it, which then checks its own rows.
    session->Run("delete from customer where lname = 'Sadler'");
    session->Run("delete from orders where customer_num = 999");
    session->Run("set constraints fk_orders_cust, pk_customer enabled");
    EXPECT_EQ(All(*session, "select name, state from sysobjstate where objtype = 'C' order by name"),
              "fk_orders_cust|E pk_customer|E pk_orders|D");
    try
    {
        session->Run("insert into customer values (101, 'Sadler')");
        ADD_FAILURE() << "duplicate taken by an enabled key";
    }
    catch (const Error& e)
    {
        EXPECT_EQ(e.native, -268);
    }
}
