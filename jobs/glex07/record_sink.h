// RecordSink: where a writer's records go, a block at a time.
//
// The writer appends whole records (UTF-8, each followed by CR LF) to
// Block() and calls Flush after them; records it has held back elsewhere it
// hands over with WriteRecords, which does not copy them into the block.
// ExportFile is the sink of a real file; tests use one over a string.
#ifndef QRV_JOBS_GLEX07_RECORD_SINK_H_
#define QRV_JOBS_GLEX07_RECORD_SINK_H_

#include <string>
#include <string_view>

namespace qrv::glex07 {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual std::string& Block() = 0;
  // Writes the block out once it is large; call after whole records.
  virtual void Flush() = 0;
  // Writes the block, then `records` (whole records).
  virtual void WriteRecords(std::string_view records) = 0;
};

}  // namespace qrv::glex07

#endif  // QRV_JOBS_GLEX07_RECORD_SINK_H_
