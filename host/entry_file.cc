#include "host/entry_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/entry_shape.h"
#include "platform/exception.h"
#include "platform/json_text.h"
#include "platform/printable_text.h"
#include "platform/regular_file.h"

namespace qrv {

namespace {

// A text holding a NUL would be cut short by every C string it passes
// through (messages, file names, the database's client library): refused,
// naming the element.
void CheckText(const std::string& text, const std::string& where, size_t top) {
  const size_t nul = text.find('\0');
  if (nul == std::string::npos) return;
  const std::string name = EntryElementName(top);
  const bool is_top = where == "[" + std::to_string(top) + "]";
  const std::string named = name.empty() ? "" : is_top ? " (" + name + ")" : " (in " + name + ")";
  throw Exception("Element " + where + named + " holds a NUL character at byte " + std::to_string(nul + 1) +
                  ": " + QuoteText(text));
}

// where: the element's path ("[3][8]"); top: the index of the top-level
// element it is in.
Variant ToVariant(const nlohmann::json& j, const std::string& where, size_t top) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return Variant::Null();
    case nlohmann::json::value_t::string: {
      std::string text = j.get<std::string>();
      CheckText(text, where, top);
      return Variant(std::move(text));
    }
    case nlohmann::json::value_t::boolean:
      return Variant(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: {
      if (j.is_number_unsigned() &&
          j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return Variant(j.get<double>());
      }
      int64_t v = j.get<int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return Variant(static_cast<int>(v));
      }
      return Variant(v);
    }
    case nlohmann::json::value_t::number_float:
      return Variant(j.get<double>());
    case nlohmann::json::value_t::array: {
      std::vector<Variant> items;
      items.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        items.push_back(ToVariant(j[i], where + "[" + std::to_string(i) + "]", where.empty() ? i : top));
      }
      return Variant::ArrayOf(std::move(items));
    }
    case nlohmann::json::value_t::object:
      if (j.size() == 1 && j.contains("empty") && j["empty"].is_boolean() && j["empty"].get<bool>()) {
        return Variant();
      }
      throw Exception("Element " + where + " is an object; only {\"empty\": true} is allowed");
    default:
      throw Exception("Element " + where + " has a type that a parameter cannot hold");
  }
}

}  // namespace

Variant ParseEntry(const std::string& json_text) {
  nlohmann::json j;
  // The parser itself keeps its nesting on the heap, but the conversion below
  // recurses: an entry nested deeper than its shape can need is refused while
  // it is read, before it is built.
  const nlohmann::json::parser_callback_t depth_check = [](int depth, nlohmann::json::parse_event_t event,
                                                           nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::array_start ||
                       event == nlohmann::json::parse_event_t::object_start;
    if (opens && depth >= kMaxEntryDepth) {
      throw Exception("A queue entry is nested deeper than " + std::to_string(kMaxEntryDepth) + " arrays");
    }
    return true;
  };
  try {
    j = nlohmann::json::parse(json_text, depth_check);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is the 1-based position of the error; turn it into line and column.
    size_t pos = e.byte == 0 ? 0 : e.byte - 1;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < pos && i < json_text.size(); ++i) {
      if (json_text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw Exception("Malformed queue entry at line " + std::to_string(line) + ", column " +
                    std::to_string(col) + ": " + e.what());
  }
  if (!j.is_array()) throw Exception("A queue entry must be a JSON array of parameters");
  return ToVariant(j, "", 0);
}

Variant ReadEntryFile(const std::string& path) {
  std::string text;
  const FileCheck read = ReadRegularFile(path, kMaxEntryBytes, text);
  if (!read.ok()) throw Exception("Cannot read the queue entry " + path + ": " + read.reason);
  try {
    return ParseEntry(text);
  } catch (const Exception& e) {
    throw Exception(path + ": " + e.Message());
  }
}

std::string EntryJson(const Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return "{\"empty\": true}";
    case VarType::kNull:
      return "null";
    case VarType::kBoolean:
      return v.AsBool() ? "true" : "false";
    case VarType::kString:
      return JsonString(v.str());
    case VarType::kArray: {
      if (v.DimCount() != 1 || (v.HighBound() >= v.LowBound() && v.LowBound() != 0))
        throw Exception("An entry holds only one-dimensional arrays from index 0");
      std::string out = "[";
      for (int i = v.LowBound(); i <= v.HighBound(); ++i)
        out += (i > v.LowBound() ? ", " : "") + EntryJson(v.At(i));
      return out + "]";
    }
    default:
      break;
  }
  if (v.IsIntegral()) return std::to_string(v.AsInt64());
  // The shortest text that reads back as the same double, whatever the C
  // library's locale, with a fraction so that it is read as a floating-point
  // number again.
  const double d = v.AsDouble();
  if (!std::isfinite(d)) throw Exception("An entry holds no infinite or undefined number");
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, d).ptr;
  std::string out(text, end);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

}  // namespace qrv
