#include "cli/input/decompress_source.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cli/input/decoders/stream_decoder.h"
#include "cli/input/file_range_source.h"
#include "cli/input/read_ahead_source.h"
#include "cli/input/replay_source.h"

namespace kelpalog {
namespace {

constexpr std::size_t kInputChunk = 128 * 1024;

bool StartsWith(std::span<const unsigned char> bytes, std::initializer_list<unsigned char> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

class DecompressSource final : public ByteSource {
 public:
  DecompressSource(std::unique_ptr<ByteSource> raw, std::unique_ptr<StreamDecoder> decoder,
                   std::string input_name, std::size_t memory_limit)
      : raw_(std::move(raw)),
        decoder_(std::move(decoder)),
        input_name_(std::move(input_name)),
        memory_limit_(memory_limit) {}

  std::size_t Read(std::span<unsigned char> into) override {
    if (failure_) throw InputError(*failure_);
    for (;;) {
      if (used_ == input_.size() && !raw_ended_) Refill();
      const std::span<const unsigned char> in(input_.data() + used_, input_.size() - used_);
      // Between streams, the end of the input is the end of the archive.
      if (between_streams_ && in.empty() && raw_ended_) return 0;
      const StreamDecoder::Step step = decoder_->Decode(in, into, raw_ended_);
      used_ += step.consumed;
      if (step.consumed != 0) between_streams_ = false;
      if (step.state == StreamDecoder::State::kEnded) between_streams_ = true;
      if (step.state == StreamDecoder::State::kNeedsMemory) {
        return Fail(step.produced, std::string(": decoding its ") + decoder_->FormatName() +
                                       " data needs more memory than --max-memory leaves it");
      }
      if (step.state == StreamDecoder::State::kDamaged) {
        return Fail(step.produced, std::string(": damaged ") + decoder_->FormatName() + " data (" +
                                       step.problem + ")");
      }
      if (step.produced != 0) return step.produced;
      if (step.consumed == 0 && step.state == StreamDecoder::State::kGoing) {
        if (used_ == input_.size() && raw_ended_) {
          return Fail(0, std::string(": truncated ") + decoder_->FormatName() + " data");
        }
        // With input to take and room to fill, a decoder that does neither is stuck.
        if (used_ != input_.size()) {
          return Fail(0, std::string(": damaged ") + decoder_->FormatName() + " data");
        }
      }
    }
  }

  // Decoding a file costs work but never waits on a writer.
  bool ReadsWithoutWaiting() const override { return raw_->ReadsWithoutWaiting(); }

  // The archive's own time: it is made after the log's last write.
  std::optional<std::int64_t> LastWritten() const override { return raw_->LastWritten(); }

  // The archive read once more at its offsets (which moves no reading of it) and decompressed by
  // a decoder of its own.
  std::unique_ptr<ByteSource> AnotherReading() override {
    FileAtOffsets* file = raw_->AtOffsets();
    if (file == nullptr || raw_->FirstOffset() != 0) return nullptr;
    return MaybeDecompress(
        std::make_unique<FileRangeSource>(*file, 0, file->Size(), raw_->LastWritten()), input_name_,
        memory_limit_);
  }

 private:
  void Refill() {
    input_.resize(kInputChunk);
    used_ = 0;
    const std::size_t got = raw_->Read(input_);
    input_.resize(got);
    raw_ended_ = got == 0;
  }

  // The bytes decoded before the damage are handed out first; the error comes on the next Read.
  std::size_t Fail(std::size_t produced, const std::string& what) {
    failure_ = input_name_ + what;
    if (produced != 0) return produced;
    throw InputError(*failure_);
  }

  std::vector<unsigned char> input_;
  std::size_t used_ = 0;
  bool raw_ended_ = false;
  bool between_streams_ = false;
  std::unique_ptr<ByteSource> raw_;
  std::unique_ptr<StreamDecoder> decoder_;
  std::string input_name_;
  std::size_t memory_limit_;
  std::optional<std::string> failure_;
};

std::unique_ptr<StreamDecoder> MakeDecoder(Compression compression, std::size_t memory_limit) {
  switch (compression) {
    case Compression::kGzip:
      return MakeGzipDecoder();
    case Compression::kXz:
      return MakeXzDecoder(memory_limit);
    case Compression::kZstd:
      return MakeZstdDecoder(memory_limit);
    case Compression::kBzip2:
      return MakeBzip2Decoder();
    case Compression::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

Compression RecognizeCompression(std::span<const unsigned char> first_bytes) {
  if (StartsWith(first_bytes, {0x1F, 0x8B})) return Compression::kGzip;
  if (StartsWith(first_bytes, {0xFD, '7', 'z', 'X', 'Z', 0x00})) return Compression::kXz;
  if (StartsWith(first_bytes, {0x28, 0xB5, 0x2F, 0xFD})) return Compression::kZstd;
  // "BZh" and the block size digit: three letters alone could begin a text.
  if (StartsWith(first_bytes, {'B', 'Z', 'h'}) && first_bytes.size() >= 4 &&
      first_bytes[3] >= '1' && first_bytes[3] <= '9') {
    return Compression::kBzip2;
  }
  return Compression::kNone;
}

std::unique_ptr<ByteSource> MaybeDecompress(std::unique_ptr<ByteSource> raw,
                                            const std::string& input_name,
                                            std::size_t memory_limit) {
  std::unique_ptr<ReplaySource> replay = ReplaySource::Of(std::move(raw));
  while (replay->Peeked().size() < kMagicBytes && replay->PeekMore(kMagicBytes)) {
  }
  const Compression compression =
      RecognizeCompression(replay->Peeked().first(std::min(replay->Peeked().size(), kMagicBytes)));
  if (compression == Compression::kNone) return replay;
  auto decoder = MakeDecoder(compression, memory_limit);
  if (decoder == nullptr) {
    throw InputError(input_name + ": a compressed file, which this build cannot read");
  }
  // Decompression is most of the work of reading such an input: done on a thread of its own,
  // it runs beside the walk, as `zcat FILE | kelpalog -` would.
  return ReadAhead(std::make_unique<DecompressSource>(std::move(replay), std::move(decoder),
                                                      input_name, memory_limit));
}

}  // namespace kelpalog
