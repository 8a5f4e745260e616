/*
 * Reads, writes and compares one page record. index, imageURL and context are all read with
 * field[...] and are always written. context is encoded as a text map, so the values a source
 * stored come back under the same keys.
 */
#include "contract/SourcePage.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool SourcePage::operator==(const SourcePage& other) const {
    // The context maps compare entry by entry through sameTextMap. The index compares as an
    // integer and the URL with its own ==.
    return index == other.index && imageURL == other.imageURL &&
           sameTextMap(context, other.context);
}

SourcePage SourcePage::fromJSON(const JSONField& field) {
    SourcePage page;
    page.index = field["index"].integer();
    page.imageURL = field["imageURL"].url();
    page.context = field["context"].textMap();
    return page;
}

JSONValue SourcePage::toJSON() const {
    return JSONValue::object({{"index", index},
                              {"imageURL", imageURL.text()},
                              {"context", encodeTextMap(context)}});
}

}  // namespace karvel
