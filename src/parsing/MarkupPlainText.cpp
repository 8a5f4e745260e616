/*
 * Parses the HTML as a body fragment and returns that fragment's text.
 */
#include "parsing/MarkupPlainText.h"

#include "html/HTMLDocument.h"

namespace karvel {

std::string MarkupPlainText::extract(std::string_view html) {
    return HTMLDocument::parseBodyFragment(html, std::string_view()).text();
}

}  // namespace karvel
