/*
 * Checks TfrmStatus with no sink and with one that records each call: the captions and labels per
 * kind, what the sink is told and in which order, the percentage, and an empty range.
 */
#include "batch/ui/status_form.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace qrv {
namespace {

TEST(TfrmStatusTest, CaptionsPerKind) {
  struct Case {
    const char* kind;
    const char* caption;
    const char* label;
  };
  const Case cases[] = {
      {"B", "批处理进度显示", "批处理处理进度-[Q1]"},
      {"b", "批处理进度显示", "批处理处理进度-[Q1]"},
      {"r", "报表作业进度显示", "报表作业处理进度-[Q1]"},
      {"T", "审核作业进度显示", "审核作业处理进度-[Q1]"},
      // Another kind is compared in upper case but shown as passed.
      {"x", "x作业进度显示", "x作业处理进度-[Q1]"},
      {"BB", "BB作业进度显示", "BB作业处理进度-[Q1]"},
  };
  for (const Case& c : cases) {
    // With no sink, Start must still set the texts and make the window visible.
    TfrmStatus form(nullptr);
    EXPECT_FALSE(form.Visible());
    form.Start(c.kind, "Q1", 0, 10);
    EXPECT_EQ(form.Caption(), c.caption) << c.kind;
    EXPECT_EQ(form.Label(), c.label) << c.kind;
    EXPECT_TRUE(form.Visible());
  }
}

// Records what the window tells its sink.
class Sink : public ProgressSink {
 public:
  // `out` is the test's own vector, so it must outlive the sink.
  explicit Sink(std::vector<std::string>* out) : out_(out) {}
  void Started(const std::string&, const std::string& label, int min, int max) override {
    out_->push_back(label + " " + std::to_string(min) + ".." + std::to_string(max));
  }
  void Stepped(int position) override { out_->push_back(std::to_string(position)); }
  void Finished() override { out_->push_back("finished"); }

 private:
  std::vector<std::string>* out_;
};

TEST(TfrmStatusTest, ThreeStepsOfThreeFillTheGauge) {
  std::vector<std::string> seen;
  {
    // Scoped so that the destructor runs, and its Finished is recorded, before the final check.
    TfrmStatus form(std::make_unique<Sink>(&seen));
    form.Step();  // not shown yet: kept, not drawn
    form.Start("B", "0001", 0, 3);
    EXPECT_EQ(form.Position(), 0);
    EXPECT_EQ(form.Percent(), 0);
    form.Step();
    form.Step();
    // Two of three steps rounds down to 66, not 67.
    EXPECT_EQ(form.Percent(), 66);
    form.Step();
    EXPECT_EQ(form.Min(), 0);
    EXPECT_EQ(form.Max(), 3);
    EXPECT_EQ(form.Position(), 3);
    EXPECT_EQ(form.Percent(), 100);
  }
  // The Step before Start leaves no entry, and Finished comes only because Start made the window
  // visible.
  EXPECT_EQ(seen, (std::vector<std::string>{"批处理处理进度-[0001] 0..3", "1", "2", "3", "finished"}));
}

TEST(TfrmStatusTest, EmptyRange) {
  // A range of 0..0 reaches the branch for an empty range, not the division.
  TfrmStatus form(nullptr);
  form.Start("B", "0001", 0, 0);
  EXPECT_EQ(form.Percent(), 100);
}

}  // namespace
}  // namespace qrv
