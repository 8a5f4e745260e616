// Input: a selector on the first line, an HTML page after it. Compiles the
// selector, parses the page and reads every selected element the ways the
// extraction rules do.

#include "FuzzInput.h"
#include "html/CSSSelector.h"
#include "html/HTMLDocument.h"
#include "html/HTMLDocumentError.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [selectorText, page] = fuzz::firstLineAndRest(fuzz::bytes(data, size));
    std::optional<CSSSelector> selector;
    try {
        selector = CSSSelector::compile(selectorText);
    } catch (const HTMLDocumentError&) {
    }
    try {
        HTMLDocument document = HTMLDocument::parse(page, "https://example.com/a/");
        (void)document.text();
        if (!selector) return 0;
        for (const HTMLElement& element : document.select(*selector)) {
            (void)element.text();
            (void)element.ownText();
            (void)element.data();
            (void)element.attribute("abs:href");
            (void)element.selectFirst(*selector);
        }
    } catch (const HTMLDocumentError&) {
    }
    return 0;
}
