/*
 * Compares page contexts and converts them to and from JSON. The three identifiers are compared
 * with sameText, the page index numerically, and the same four field names are used for reading
 * and writing.
 */
#include "contract/PageContext.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool PageContext::operator==(const PageContext& other) const {
    return sameText(sourceID, other.sourceID) && sameText(mangaID, other.mangaID) &&
           sameText(chapterID, other.chapterID) && pageIndex == other.pageIndex;
}

PageContext PageContext::fromJSON(const JSONField& field) {
    PageContext context;
    context.sourceID = field["sourceID"].string();
    context.mangaID = field["mangaID"].string();
    context.chapterID = field["chapterID"].string();
    context.pageIndex = field["pageIndex"].integer();
    return context;
}

JSONValue PageContext::toJSON() const {
    return JSONValue::object({{"sourceID", sourceID},
                              {"mangaID", mangaID},
                              {"chapterID", chapterID},
                              {"pageIndex", pageIndex}});
}

}  // namespace karvel
