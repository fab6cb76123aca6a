#pragma once
// A profile file's header as its document gives it, both ways. The header's fields are listed
// once, in profile_json_header.cpp, with what each is in the document: fixed by the format,
// worked out from the content, or taken as the document gives it.
#include "model/config_image.h"
#include "model/profile_json_doc.h"

namespace keyvane::profile_json {

// The "header" object: every field of the table by its name, then the device block.
Json HeaderJson(const ImageHeader& h);

// The taken fields and the device block from the document's "header" into h; a fixed field
// that differs from the format's value is an error. The worked-out ones are left to the caller.
void ReadHeader(const Json& doc, ImageHeader& h, DocError& err);

}  // namespace keyvane::profile_json
