#pragma once

#include <string>
#include <string_view>

namespace karvel {

/// Turns a fragment of HTML into plain text, for the `stripHTML` transform.
namespace MarkupPlainText {

/// The fragment's text: tags dropped, character references decoded, white space
/// collapsed and trimmed. Errors of the HTML layer pass through unchanged.
std::string extract(std::string_view html);

}  // namespace MarkupPlainText

}  // namespace karvel
