#pragma once
// A macro record as the profile document gives it, both ways.
#include <vector>

#include "model/macro_records.h"
#include "model/profile_json_doc.h"

namespace keyvane::profile_json {

// Its fields and its actions (each with the key's English name as a reading aid).
Json MacroJson(const MacroRecord& m);

// The document's "macros" into macros; a macro given as "raw" bytes is taken as they stand.
void ReadMacros(const Json& doc, std::vector<MacroRecord>& macros, DocError& err);

// Whether the record's fields, read back as a document gives them, make the same record: where
// they do not, the document carries the record's bytes as well.
bool MacroRoundTrips(const MacroRecord& m);

}  // namespace keyvane::profile_json
