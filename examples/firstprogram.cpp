// A first program with the SQL library, over ODBC: creates a table, inserts a row from bound variables and
// rows from an array, reads rows back with a where clause, reports an error. wqfirstprogram [DSN [DATABASE]]
#include <wq/databaseconnection.h>
#include <wq/messagelib.h>
#include <wq/sqlexception.h>
#include <wq/sqlstatement.h>
#include <iostream>

struct Fruit
{
    int id;
    char name[21];
    double price;
};

int main(int argc, char** argv)
{
    (void)InitMessageLib(WQString("ENU"), WQString()); // MSGLIBINI, or a MsgFile.ini it finds; else exit 1
    int status = 0, zero = 0, minimum = 1;
    double none = 0;
    try
    {
        DatabaseConnection connection(true, SQL_BACKEND_ODBC, true); // the default one, ODBC, no M_Sequence
        connection.Connect("demo", "demo", argc > 1 ? argv[1] : "wq_sqlite", argc > 2 ? argv[2] : "");
        SQLStatement create(&connection);
        create << "CREATE TABLE fruit (id INTEGER, name VARCHAR(20), price DOUBLE PRECISION)";
        create.Execute();
        Fruit row = {1, "apple", 0.5}, rows[] = {{2, "pear", 1.25}, {3, "plum", 2}, {4, "fig", 3.5}};
        for (Fruit* fruitP : {&row, rows}) // one row from the variables bound, then three from the array
        {
            SQLInsert insert(&connection);
            insert.AddTable(WQString("fruit"));
            insert.BindAssign("id", &fruitP->id);
            insert.BindAssign("name", fruitP->name, sizeof(fruitP->name));
            insert.BindAssign("price", &fruitP->price);
            fruitP == &row ? insert.Execute() : (void)insert.InsertRows(sizeof(Fruit), 3, 0, nullptr);
        }
        SQLSelect select(&connection);
        select.BindColumn("id", &row.id, &zero); // zero and none: the values read for NULL
        select.BindColumn("name", row.name, sizeof(row.name));
        select.BindColumn("price", &row.price, &none);
        select.AddTable(WQString("fruit"));
        (select.WhereClause() << "id > ").Bind(&minimum);
        select.Execute();
        while (select.Fetch())
        {
            std::cout << row.id << ' ' << row.name << ' ' << row.price << '\n';
        }
        (void)connection.Commit(); // the work lasts only when committed: logging off rolls back
        create.Execute();          // again: the table exists now, and the database says so
    }
    catch (const SQLException& e)
    {
        std::cout << "error: " << e.GetText() << "\n"; // the failure and the statement
        status = 1;
    }
    ReleaseMessageLib();
    return status;
}
