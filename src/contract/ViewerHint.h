#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The reading mode a source suggests for a title.
enum class ViewerHint { rightToLeft, leftToRight, verticalContinuous };

constexpr std::string_view rawValue(ViewerHint value) noexcept {
    switch (value) {
    case ViewerHint::rightToLeft: return "rightToLeft";
    case ViewerHint::leftToRight: return "leftToRight";
    case ViewerHint::verticalContinuous: return "verticalContinuous";
    }
    return {};
}

/// Exact, case-sensitive match of the raw text.
constexpr std::optional<ViewerHint> viewerHintFromRaw(std::string_view text) noexcept {
    if (text == "rightToLeft") return ViewerHint::rightToLeft;
    if (text == "leftToRight") return ViewerHint::leftToRight;
    if (text == "verticalContinuous") return ViewerHint::verticalContinuous;
    return std::nullopt;
}

}  // namespace karvel
