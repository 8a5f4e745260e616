#include "platform/JSONReader.h"

#include <nlohmann/json.hpp>

namespace karvel {

std::string JSONReadError::description() const {
    return "JSON decoding failed: the data is not valid JSON";
}

namespace {

// Builds the tree while nlohmann checks the syntax. Once a limit trips, building
// stops but the walk goes on, so a malformed body still reports as malformed and
// no oversized tree is ever held.
class TreeBuilder {
public:
    explicit TreeBuilder(const JSONReadLimits& limits) : limits_(limits) {}

    bool null() { return scalar(JSONValue()); }
    bool boolean(bool value) { return scalar(JSONValue(value)); }
    bool number_integer(std::int64_t value) { return scalar(JSONValue(value)); }
    bool number_unsigned(std::uint64_t value) {
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return scalar(JSONValue(static_cast<std::int64_t>(value)));
        return scalar(JSONValue(static_cast<double>(value)));
    }
    bool number_float(double value, const std::string& literal) {
        // nlohmann hands over integer literals beyond 64 bits as doubles; such a
        // literal names no int64 even when it rounds to -2^63.
        if (literal.find_first_of(".eE") == std::string::npos)
            return scalar(JSONValue::outOfRangeInteger(value));
        return scalar(JSONValue(value));
    }
    bool string(std::string& value) { return scalar(JSONValue(std::move(value))); }
    bool binary(nlohmann::json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& key) {
        if (building()) frames_.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        malformed_ = true;
        return false;
    }

    JSONValue take() {
        if (malformed_) throw JSONReadError(JSONReadError::Kind::invalid);
        if (tripped_) throw JSONReadError(*tripped_);
        return std::move(root_);
    }

private:
    struct Frame {
        bool isObject = false;
        std::string key;
        JSONValue::Array elements;
        JSONValue::Object members;
    };

    bool building() const { return !tripped_; }

    // Counts a value about to be added at the current depth; trips a limit when it
    // would break one (depth first, then node count).
    bool admit(bool container) {
        if (tripped_) return false;
        std::size_t depth = depth_ + 1;
        if ((container || limits_.scalarsCountAsLevel) && depth > limits_.maximumDepth) {
            trip(JSONReadError::Kind::tooDeep);
            return false;
        }
        if (++nodes_ > limits_.maximumNodes) {
            trip(JSONReadError::Kind::tooManyNodes);
            return false;
        }
        return true;
    }

    void trip(JSONReadError::Kind kind) {
        tripped_ = kind;
        frames_.clear();
        frames_.shrink_to_fit();
    }

    void attach(JSONValue value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& frame = frames_.back();
        if (frame.isObject) frame.members.emplace_back(std::move(frame.key), std::move(value));
        else frame.elements.push_back(std::move(value));
    }

    bool scalar(JSONValue value) {
        if (admit(false)) attach(std::move(value));
        return true;
    }

    bool open(bool isObject) {
        if (admit(true)) {
            Frame frame;
            frame.isObject = isObject;
            frames_.push_back(std::move(frame));
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (!building()) return true;
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        attach(frame.isObject ? JSONValue::object(std::move(frame.members))
                              : JSONValue::array(std::move(frame.elements)));
        return true;
    }

    const JSONReadLimits& limits_;
    std::vector<Frame> frames_;
    JSONValue root_;
    std::size_t depth_ = 0;
    std::size_t nodes_ = 0;
    bool malformed_ = false;
    std::optional<JSONReadError::Kind> tripped_;
};

}  // namespace

JSONValue readJSON(std::string_view text, const JSONReadLimits& limits) {
    // nlohmann takes a NUL byte for the end of the input and would accept whatever
    // follows it. The whole buffer is the document, and a raw NUL is valid nowhere in
    // JSON (inside a string it must be escaped), so any NUL makes the text invalid.
    if (text.find('\0') != std::string_view::npos) throw JSONReadError(JSONReadError::Kind::invalid);
    TreeBuilder builder(limits);
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                        nlohmann::json::input_format_t::json, true);
    if (!ok) throw JSONReadError(JSONReadError::Kind::invalid);
    return builder.take();
}

}  // namespace karvel
