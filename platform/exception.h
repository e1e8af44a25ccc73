// The general exception class of the system and the error categories that the
// alert log's exception report tells apart.
//
// Every exception carries a message (UTF-8 text) and a class name. Exception
// types cross the plug-in boundary, so they have default visibility.
#ifndef QRV_PLATFORM_EXCEPTION_H_
#define QRV_PLATFORM_EXCEPTION_H_

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#define QRV_EXPORT __attribute__((visibility("default")))

namespace qrv {

class QRV_EXPORT Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  // The whole message. what() is a C string, which ends at the first NUL
  // byte a quoted value may hold: read messages here or through ErrorText.
  const std::string& Message() const { return message_; }
  // The class name as the exception report prints it.
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

// The whole message of any exception: Message() of this system's own, what()
// of the others.
inline std::string ErrorText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return e.what();
}

// An error of the database engine: a list of entries, each with a 16-bit
// engine error code and a message. The exception's message is that of the
// first entry (or the given text when there is none).
class QRV_EXPORT DBEngineError : public Exception {
 public:
  struct Entry {
    uint16_t code = 0;
    std::string message;
  };
  explicit DBEngineError(const std::string& message, std::vector<Entry> entries = {})
      : Exception(message), entries_(std::move(entries)) {}
  const std::vector<Entry>& Entries() const { return entries_; }
  const char* ClassName() const override { return "EDBEngineError"; }

 private:
  std::vector<Entry> entries_;
};

// An operating-system call failed with a system error code (errno).
class QRV_EXPORT OSError : public Exception {
 public:
  OSError(const std::string& message, int code) : Exception(message), code_(code) {}
  int Code() const { return code_; }
  const char* ClassName() const override { return "EOSError"; }

 private:
  int code_;
};

// A file input/output operation failed with an I/O error code (errno).
class QRV_EXPORT InOutError : public Exception {
 public:
  InOutError(const std::string& message, int code) : Exception(message), code_(code) {}
  int Code() const { return code_; }
  const char* ClassName() const override { return "EInOutError"; }

 private:
  int code_;
};

// Inside a handler: the message of the exception being handled ("unknown
// error" for one of no standard type). "" outside a handler.
inline std::string CurrentExceptionText() {
  std::exception_ptr failure = std::current_exception();
  if (!failure) return "";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace qrv

#endif  // QRV_PLATFORM_EXCEPTION_H_
