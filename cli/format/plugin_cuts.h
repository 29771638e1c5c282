#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "cli/walk/item_sink.h"

namespace kelpalog {

// What the plug-in's reading lost in the items a run showed: a name longer than the host's 99
// bytes cut, a number or a clock wider than its 32 bits wrapped. Shared by the sinks of every
// segment's walk, hence atomic.
class PluginCuts {
 public:
  void Saw(const RecordView& record);
  // The one note to write once the items are out, or empty when nothing was cut or wrapped.
  std::string Note() const;

 private:
  std::atomic<bool> name_cut_{false};
  std::atomic<bool> number_wrapped_{false};
};

// Passes every item on to `inner`, and tells `cuts` of it first.
class PluginCutsSink final : public ItemSink {
 public:
  PluginCutsSink(std::unique_ptr<ItemSink> inner, PluginCuts& cuts)
      : inner_(std::move(inner)), cuts_(cuts) {}

  void Begin() override { inner_->Begin(); }
  void Add(const RecordView& record) override {
    cuts_.Saw(record);
    inner_->Add(record);
  }
  void CaughtUp() override { inner_->CaughtUp(); }
  void Finish() override { inner_->Finish(); }

 private:
  std::unique_ptr<ItemSink> inner_;
  PluginCuts& cuts_;
};

}  // namespace kelpalog
