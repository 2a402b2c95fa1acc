/*
 * Reads the bindings file as a stream. feed() accepts chunks of any size and treats '\n' as the
 * end of a line. Line i is only ever compared with parameter i's name. Within a line the state
 * moves from Name to Blanks, then to Digits, then to Rest, and a completed number is saturated to
 * int32 and stored with setBinding(). finish() completes a last line that has no newline.
 */
#include "params/MidiMapParser.h"

#include <limits>

#include "params/MidiCcMap.h"
#include "params/ParameterInfo.h"

namespace {

// Beyond this the magnitude no longer matters: it saturates either way.
constexpr std::int64_t kMagnitudeLimit = std::int64_t{1} << 31;

bool isBlank(char c) {
    // '\n' is absent because feed() handles it as the end of a line before consume() sees it.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

MidiMapParser::MidiMapParser(MidiCcMap& targetMap) : map(targetMap) {}

void MidiMapParser::parse(const char* data, std::size_t size, MidiCcMap& map) {
    MidiMapParser parser(map);
    parser.feed(data, size);
    parser.finish();
}

void MidiMapParser::feed(const char* data, std::size_t size) {
    if (data == nullptr) {
        return;
    }
    // Stops in mid-chunk once done() reports true; the remaining bytes are ignored.
    for (std::size_t i = 0; i < size && !done(); ++i) {
        if (data[i] == '\n') {
            endLine();
        } else {
            consume(data[i]);
        }
    }
}

void MidiMapParser::finish() {
    // lineEmpty is true when the data ended with '\n', so no extra line is counted.
    if (!done() && !lineEmpty) {
        endLine();
    }
}

void MidiMapParser::startLine() {
    state = State::Name;
    matched = 0;
    lineEmpty = true;
    negative = false;
    magnitude = 0;
}

void MidiMapParser::consume(char c) {
    lineEmpty = false;
    switch (state) {
        case State::Name: {
            const char* name = kParameterInfo[line].name;
            // The character after a fully matched name is swallowed unchecked. With "Mix=5", the
            // '=' moves to Blanks. With "Mixer=5", the 'e' does, and then 'r' ends the number with
            // value 0.
            if (name[matched] == '\0') {
                state = State::Blanks;  // the separator, whatever it is, goes unread
            } else if (c == name[matched]) {
                ++matched;
            } else {
                state = State::Rest;
            }
            break;
        }
        case State::Blanks:
            if (isBlank(c)) {
                break;
            }
            state = State::Digits;
            // A sign is only accepted as the first non-blank character. For example, "-5" stores
            // -5, which never matches a controller.
            if (c == '-' || c == '+') {
                negative = c == '-';
                break;
            }
            // Any other character is handled as the first digit or as the end of the number.
            [[fallthrough]];
        case State::Digits:
            if (isDigit(c)) {
                // Digits beyond the limit are dropped, which keeps the int64 from overflowing;
                // clamping still gives the int32 limit.
                if (magnitude < kMagnitudeLimit) {
                    magnitude = magnitude * 10 + (c - '0');
                }
            } else {
                // The first non-digit ends the number. "Mix=64 x" binds 64, and the rest of the
                // line is ignored.
                commitNumber();
            }
            break;
        case State::Rest:
            break;
    }
}

void MidiMapParser::commitNumber() {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = negative ? -magnitude : magnitude;
    value = value > kMax ? kMax : (value < kMin ? kMin : value);
    map.setBinding(line, static_cast<std::int32_t>(value));
    // Rest ensures that at most one number per line is stored.
    state = State::Rest;
}

void MidiMapParser::endLine() {
    // A line ending inside the number completes it; one that ends inside or
    // right after the name leaves the entry alone.
    if (state == State::Blanks || state == State::Digits) {
        commitNumber();
    }
    // The line counter advances for matched and unmatched lines alike, so the file's line order
    // decides which parameter each line can set.
    ++line;
    startLine();
}
