/*
 * Builds the HTML landing page of a publication as one string. Every caller-supplied text goes
 * through escapeHTML before it lands in element content or in a double-quoted href attribute.
 */
#include "cli/PublicationLandingPage.h"

namespace karvel::cli {

std::string escapeHTML(std::string_view text) {
    std::string out;
    // The input size is only a starting capacity; each escaped character makes the output longer.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string publicationLandingPage(std::string_view operatorName, std::string_view repositoryLink,
                                   std::string_view sourceLink, std::string_view sourceName) {
    const std::string title = escapeHTML(operatorName);
    std::string page;
    // The title is counted twice because it fills both the title element and the h1; 1,024 covers
    // the fixed markup. This is a capacity hint only, so links that grow while escaping just cost
    // a reallocation.
    page.reserve(1'024 + 2 * title.size() + repositoryLink.size() + sourceLink.size() + sourceName.size());
    page += "<!doctype html>\n";
    page += R"(<html lang="en"><meta charset="utf-8"><meta name="viewport" content="width=device-width">)" "\n";
    page += "<title>" + title + " for Orvane</title>\n";
    page +=
        "<style>body{font:17px system-ui;max-width:42rem;margin:4rem auto;padding:0 1rem;color:#171717}"
        "a{display:inline-block;margin:.4rem .4rem .4rem 0;padding:.8rem 1rem;border-radius:.55rem;"
        "background:#e86133;color:white;text-decoration:none;font-weight:650}</style>\n";
    page += "<h1>" + title + "</h1>\n";
    page += "<p>This repository contains source adapters, not manga files.</p>\n";
    // The links sit inside double quotes. That is why escapeHTML turns '"' into an entity, while
    // an apostrophe can stay as it is.
    page += "<a href=\"" + escapeHTML(repositoryLink) + "\">Add repository to Orvane</a>\n";
    page += "<a href=\"" + escapeHTML(sourceLink) + "\">Install " + escapeHTML(sourceName) + "</a>\n";
    page += "</html>";
    return page;
}

}  // namespace karvel::cli
