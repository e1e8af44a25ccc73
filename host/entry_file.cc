#include "host/entry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/exception.h"

namespace qrv {

namespace {

Variant ToVariant(const nlohmann::json& j, const std::string& where) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return Variant::Null();
    case nlohmann::json::value_t::string:
      return Variant(j.get<std::string>());
    case nlohmann::json::value_t::boolean:
      return Variant(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: {
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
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
      for (size_t i = 0; i < j.size(); ++i) items.push_back(ToVariant(j[i], where + "[" + std::to_string(i) + "]"));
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
    throw Exception("Malformed queue entry at line " + std::to_string(line) + ", column " + std::to_string(col) +
                    ": " + e.what());
  }
  if (!j.is_array()) throw Exception("A queue entry must be a JSON array of parameters");
  return ToVariant(j, "");
}

Variant ReadEntryFile(const std::string& path) {
  // Opened without blocking so that a FIFO cannot hold the host; the checks
  // are made on the opened descriptor, so the file read is the file checked.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Exception("Cannot read the queue entry " + path + ": " + std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) throw Exception("Cannot read the queue entry " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    throw Exception("The queue entry " + path + " is not a regular file");
  }
  if (st.st_size > kMaxEntryBytes) {
    throw Exception("The queue entry " + path + " is larger than " + std::to_string(kMaxEntryBytes >> 20) + " MiB");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception("Cannot read the queue entry " + path + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // The file may grow while it is read.
    if (text.size() > static_cast<size_t>(kMaxEntryBytes)) {
      throw Exception("The queue entry " + path + " is larger than " + std::to_string(kMaxEntryBytes >> 20) + " MiB");
    }
  }
  try {
    return ParseEntry(text);
  } catch (const Exception& e) {
    throw Exception(path + ": " + e.what());
  }
}

}  // namespace qrv
