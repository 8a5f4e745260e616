/*
 * Decodes, encodes and compares one ExtractionTransform. kind is read on every decode; argument,
 * replacement and mapping only when present. The mapping is collected into a std::map, so it is
 * re-emitted sorted by key bytes. A key repeated in the source object keeps the value of its last
 * occurrence.
 */
#include "parsing/ExtractionTransform.h"

#include <utility>

#include "parsing/CanonicalText.h"
#include "platform/JSONDecoding.h"

namespace karvel {

ExtractionTransform ExtractionTransform::fromJSON(const JSONField& field) {
    ExtractionTransform transform;
    // The kind's raw name must be one that extractionTransformKindFromRaw accepts.
    transform.kind = field["kind"].enumeration<ExtractionTransformKind>(extractionTransformKindFromRaw);
    if (auto f = field.optional("argument")) transform.argument = f->string();
    if (auto f = field.optional("replacement")) transform.replacement = f->string();
    if (auto f = field.optional("mapping")) {
        std::map<std::string, std::string> mapping;
        // Members are read in place: looking each one up again by key would make a
        // large table cost quadratic time. Only a fault is looked up, for its path.
        for (const auto& member : f->object()) {
            if (!member.second.isString()) (*f)[member.first].string();
            // Keys and values are stored exactly as written; canonical equivalence matters only
            // when transforms are compared.
            mapping[member.first] = member.second.string();
        }
        transform.mapping = std::move(mapping);
    }
    return transform;
}

bool ExtractionTransform::operator==(const ExtractionTransform& other) const {
    using canonicaltext::same;
    // kind compares exactly; the optional texts and the table compare canonically, and absent
    // never equals present.
    return kind == other.kind && same(argument, other.argument) && same(replacement, other.replacement) &&
           same(mapping, other.mapping);
}

JSONValue ExtractionTransform::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("kind", JSONValue(rawValue(kind)));
    if (argument) members.emplace_back("argument", JSONValue(*argument));
    if (replacement) members.emplace_back("replacement", JSONValue(*replacement));
    if (mapping) {
        JSONValue::Object table;
        table.reserve(mapping->size());
        // Rows come out in std::map key order, not the order they were read in.
        for (const auto& [key, value] : *mapping) table.emplace_back(key, JSONValue(value));
        members.emplace_back("mapping", JSONValue::object(std::move(table)));
    }
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
