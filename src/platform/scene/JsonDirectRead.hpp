// Reads well-formed JSON text straight into a document, a few times faster than the
// checking parser in JsonText.cpp, which builds the same document from a stream of parser
// events. Whatever it does not take on itself (a fault of any kind, a byte order mark, a
// number no double or 64-bit integer holds exactly as the checking parser reads it,
// nesting kMaxJsonDepth deep) makes it give up, and the checking parser reads the text
// again and says what is wrong. On text it takes, the document is the one the checking
// parser would build: the same values of the same types (signed integers for negative
// whole numbers, unsigned for the others, doubles for the rest), the last of repeated keys.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace stuntline {

// True with the document in `out`; false when the text is left to the checking parser
// (`out` then holds nothing of use).
bool readJsonDirect(std::string_view text, nlohmann::json& out);

}  // namespace stuntline
