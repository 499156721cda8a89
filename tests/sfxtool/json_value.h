// A small JSON reader for checking what sfxtool prints for scripts: a parse error fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sfx::tool_test {

// Declared first because the two aliases name it. They only name the containers, which need the
// complete type once they are used.
struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

struct JsonValue {
  // Arrays and objects sit behind pointers because a value can contain values of its own type.
  // Copying a JsonValue therefore shares its elements instead of duplicating them. A default value
  // is null, the first alternative.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
  // This and the getters below throw std::bad_variant_access when the value is of another kind,
  // which fails the running test.
  double Number() const { return std::get<double>(value); }
  const std::string& String() const { return std::get<std::string>(value); }
  const JsonArray& Array() const { return *std::get<std::shared_ptr<JsonArray>>(value); }
  const JsonObject& Object() const { return *std::get<std::shared_ptr<JsonObject>>(value); }
  // A missing key or an index past the end throws std::out_of_range. The reference points into the
  // tree, so a chain such as ParseJson(text)["kind"].String() is good only within the full
  // expression that made the tree.
  const JsonValue& operator[](const std::string& key) const { return Object().at(key); }
  const JsonValue& operator[](size_t index) const { return Array().at(index); }
};

// Recursive descent over a view: pos_ is the next unread character and only moves forward, so a
// parser serves for one parse, and the text must outlive it.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  // Throws std::runtime_error on anything that is not one whole JSON value.
  JsonValue ParseAll() {
    JsonValue value = Parse();
    SkipSpace();
    // For "{} x" the value ends at 2, the space is skipped, and the failure is reported at 3.
    if (pos_ != text_.size()) Fail("text behind the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Skips white space even when it returns false; the character that did not match stays unread
  // for the next attempt.
  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }
  // Compares only the length of word, so "nullx" yields null here and the x fails in whatever
  // reads next.
  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string ParseString() {
    Expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
      // count as a control character. Such bytes are copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("escape at the end");
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) Fail("short \\u escape");
          long code = std::strtol(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16);
          pos_ += 4;
          if (code >= 0x80) Fail("only ASCII \\u escapes are expected");
          out += static_cast<char>(code);
          break;
        }
        default: Fail("bad escape");
      }
    }
    Expect('"');
    return out;
  }

  JsonValue Parse() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("no value");
    char c = text_[pos_];
    if (c == '"') return {ParseString()};
    if (c == '{') {
      ++pos_;
      auto object = std::make_shared<JsonObject>();
      if (!Take('}')) {
        do {
          SkipSpace();
          std::string key = ParseString();
          Expect(':');
          // The nested value is parsed before the insertion, and emplace refuses a key that is
          // already there instead of replacing its value.
          if (!object->emplace(key, Parse()).second) Fail("key " + key + " twice");
        } while (Take(','));
        Expect('}');
      }
      return {object};
    }
    if (c == '[') {
      ++pos_;
      auto array = std::make_shared<JsonArray>();
      if (!Take(']')) {
        // After a comma another value is required: in "[1,]" Parse meets the bracket at 3 and
        // fails with "unexpected character".
        do array->push_back(Parse());
        while (Take(','));
        Expect(']');
      }
      return {array};
    }
    if (TakeWord("null")) return {nullptr};
    if (TakeWord("true")) return {true};
    if (TakeWord("false")) return {false};
    size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                   text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E' ||
                                   text_[pos_] == '+' || text_[pos_] == '-')) {
      ++pos_;
    }
    if (start == pos_) Fail("unexpected character");
    // The slice is copied because strtod needs a terminated string, which a view does not give.
    return {std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr)};
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// The strings in the result are copies, so it may outlive text.
inline JsonValue ParseJson(std::string_view text) { return JsonParser(text).ParseAll(); }

}  // namespace sfx::tool_test
