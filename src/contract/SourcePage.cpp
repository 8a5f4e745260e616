#include "contract/SourcePage.h"

#include "contract/RecordCoding.h"

namespace karvel {

bool SourcePage::operator==(const SourcePage& other) const {
    return index == other.index && imageURL == other.imageURL &&
           recordcoding::sameTextMap(context, other.context);
}

SourcePage SourcePage::fromJSON(const JSONField& field) {
    SourcePage page;
    page.index = field["index"].integer();
    page.imageURL = recordcoding::decodeURL(field["imageURL"]);
    page.context = recordcoding::decodeTextMap(field["context"]);
    return page;
}

JSONValue SourcePage::toJSON() const {
    return JSONValue::object({{"index", index},
                              {"imageURL", imageURL.text()},
                              {"context", recordcoding::encodeTextMap(context)}});
}

}  // namespace karvel
