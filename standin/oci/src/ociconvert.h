// Conversions between program variables of the external types and the engine's values.
#ifndef OCICONVERT_H
#define OCICONVERT_H

#include "ocistate.h"

#include <map>
#include <string>

namespace wqoci
{

// Thrown inside the library for a failed call; the entry point turns it into the return code.
struct CallFailure
{
    CallError error;
};

[[noreturn]] void Throw(int prmCode);

// The placeholders of a statement text, numbered as the engine numbers them: ":n" is parameter n,
// a named placeholder takes the next number at its first use.
std::map<std::string, int> ScanPlaceholders(const std::string& prmText);

// The value of row prmRow of a bound variable (a null indicator, an empty string or empty long data
// give NULL, as on the server). prmPieces holds long data sent in pieces.
wqstandin::Value ReadBind(const Bind& prmBind, sb4 prmRow, const std::string* prmPieces);

// Stores a fetched value into row prmRow of a define. Answers 0, kFetchedNull (NULL without an
// indicator) or kTruncated; throws CallFailure for values the type cannot hold.
int StoreColumn(const Define& prmDefine, sb4 prmRow, const wqstandin::Value& prmValue,
                const wqstandin::ColumnInfo& prmColumn);

// Whether the external type can be bound or defined.
bool IsSupportedType(sword prmType);

} // namespace wqoci

#endif
