// Definitions: CREATE [OR REPLACE] VIEW with its column names, query and options, and its SQLite text.
// The other schema statements are not translated but run by the engine's schema statements
// (standinddl.cpp, standinschema.cpp).
#include "standindialect.h"

namespace wqstandin
{
namespace dialect
{

// CREATE [OR REPLACE] VIEW name [(columns)] AS query [WITH READ ONLY | WITH CHECK OPTION]
void StatementReader::CreateView()
{
    kind = Kind::CreateView;
    result.isDdl = true;
    ++i_;
    result.replace = product_ == Product::Oracle && Accept("OR") && (Expect("REPLACE"), true);
    Expect("VIEW");
    target.written = Name();
    if (Accept("."))
    {
        target.written = Name(); // the owner's schema: the only one
    }
    target.table = StoredName(product_, target.written);
    result.view = target.table;
    const bool exists = schema_ && !schema_->FindTable(target.table).empty();
    if (exists && !(result.replace && schema_->IsView(target.table)))
    {
        throw NameInUse(product_, target.written.text);
    }
    if (Accept("("))
    {
        do
        {
            columns.push_back(Name());
        } while (Accept(","));
        Expect(")", SyntaxFault::MissingParenthesis);
    }
    Expect("AS");
    query = QueryExpression();
    ViewOptions();
}

// WITH CHECK OPTION (and Oracle's WITH READ ONLY, each with a constraint's name): views take no
// writes here, so both hold.
void StatementReader::ViewOptions()
{
    if (!Accept("WITH"))
    {
        return;
    }
    if (!(product_ == Product::Oracle && Accept("READ") && (Expect("ONLY"), true)))
    {
        Expect("CHECK");
        Expect("OPTION");
    }
    if (product_ == Product::Oracle && Accept("CONSTRAINT"))
    {
        (void)Name();
    }
}

std::string StatementWriter::CreateView(StatementReader& prmParsed)
{
    return "CREATE VIEW " + QuoteIdent(prmParsed.target.table) + ColumnList(prmParsed.columns) + " AS " +
           QueryText(*prmParsed.query);
}

} // namespace dialect
} // namespace wqstandin
