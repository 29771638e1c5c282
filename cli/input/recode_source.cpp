#include "cli/input/recode_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/input/read_ahead_source.h"
#include "cli/input/replay_source.h"

namespace kelpalog {
namespace {

constexpr std::size_t kInputChunk = 64 * 1024;
constexpr char32_t kByteOrderMark = 0xFEFF;
// The most bytes of a character held over from one read of the source to the next.
constexpr std::size_t kLongestCharacter = 4;
// While the start does not tell, it is looked at again when a line has ended since the last
// look, or this many bytes have come: a pipe's lines are told as they come, and a source that
// gives a byte at a time is not looked at over and over.
constexpr std::size_t kLookAgainAfter = 1024;

class Recoder final : public ByteSource {
 public:
  Recoder(std::unique_ptr<ByteSource> source, Recoding recoding)
      : source_(std::move(source)), recoding_(recoding), input_(kInputChunk + kLongestCharacter) {}

  std::size_t Read(std::span<unsigned char> into) override {
    if (into.empty()) return 0;
    for (;;) {
      const std::size_t produced = Convert(into);
      if (produced != 0 || (ended_ && begin_ == end_)) return produced;
      Refill();
    }
  }

  Pause WhyNoBytes() const override { return source_->WhyNoBytes(); }
  std::optional<std::int64_t> LastWritten() const override { return source_->LastWritten(); }

 private:
  // Converts the characters at hand into `into`, as many as fit: each gives one byte.
  std::size_t Convert(std::span<unsigned char> into) {
    std::size_t produced = 0;
    while (produced < into.size() && begin_ < end_) {
      // ASCII stays itself in every form's first byte: UTF-8 runs of it are copied as they are.
      if (recoding_.form == UnicodeForm::kUtf8 && input_[begin_] < 0x80) {
        std::size_t run = 0;
        const std::size_t most = std::min(into.size() - produced, end_ - begin_);
        while (run < most && input_[begin_ + run] < 0x80) ++run;
        std::memcpy(into.data() + produced, input_.data() + begin_, run);
        produced += run;
        begin_ += run;
        at_start_ = false;
        continue;
      }
      // Cyrillic letters, most of the rest of a log's text, take two bytes in UTF-8.
      if (recoding_.form == UnicodeForm::kUtf8 && end_ - begin_ >= 2 && input_[begin_] >= 0xC2 &&
          input_[begin_] <= 0xDF && (input_[begin_ + 1] & 0xC0) == 0x80) {
        const char32_t code = (input_[begin_] & 0x1Fu) << 6 | (input_[begin_ + 1] & 0x3Fu);
        into[produced++] = ByteFor(recoding_.read_as, code).value_or('?');
        begin_ += 2;
        at_start_ = false;
        continue;
      }
      // In UTF-16 every character of a log is one unit, no surrogate.
      if (recoding_.form != UnicodeForm::kUtf8 && end_ - begin_ >= 2 && !at_start_) {
        const bool little = recoding_.form == UnicodeForm::kUtf16Le;
        const char32_t code = little ? input_[begin_] | input_[begin_ + 1] << 8
                                     : input_[begin_] << 8 | input_[begin_ + 1];
        if (code < 0xD800 || code > 0xDFFF) {
          into[produced++] = ByteFor(recoding_.read_as, code).value_or('?');
          begin_ += 2;
          continue;
        }
      }
      std::optional<DecodedCharacter> character =
          DecodeCharacter(recoding_.form, std::span(input_).subspan(begin_, end_ - begin_));
      if (!character) {
        if (!ended_) break;  // the rest of the character comes with the next read
        character = DecodedCharacter{0xFFFD, end_ - begin_, false};
      }
      begin_ += character->length;
      const bool mark = at_start_ && character->code == kByteOrderMark;
      at_start_ = false;
      if (mark) continue;
      into[produced++] =
          character->valid ? ByteFor(recoding_.read_as, character->code).value_or('?') : '?';
    }
    return produced;
  }

  // Moves the start of a character that the last read cut to the front, and reads on after it.
  void Refill() {
    const std::size_t left = end_ - begin_;
    std::memmove(input_.data(), input_.data() + begin_, left);
    begin_ = 0;
    end_ = left;
    const std::size_t got = source_->Read(std::span(input_).subspan(end_, kInputChunk));
    end_ += got;
    ended_ = got == 0;
  }

  std::unique_ptr<ByteSource> source_;
  Recoding recoding_;
  std::vector<unsigned char> input_;
  std::size_t begin_ = 0;  // the first byte not converted yet
  std::size_t end_ = 0;    // the end of the bytes read
  bool ended_ = false;
  bool at_start_ = true;  // no character has been read yet
};

std::string Found(const Recoding& recoding) {
  std::string what = UnicodeFormName(recoding.form);
  if (recoding.byte_order_mark) what += " with a byte-order mark";
  if (recoding.read_as == CodePage::kCp866) return "the text is " + what + ", not CP866";
  return "the text is CP866 read as Windows-1251 and saved as " + what;
}

}  // namespace

std::unique_ptr<ByteSource> RecodeSource(std::unique_ptr<ByteSource> source, Recoding recoding) {
  return std::make_unique<Recoder>(std::move(source), recoding);
}

std::unique_ptr<ByteSource> MaybeRecode(std::unique_ptr<ByteSource> source,
                                        const std::string& input_name, Reporter& reporter) {
  std::unique_ptr<ReplaySource> replay = ReplaySource::Of(std::move(source));
  std::optional<TextKind> kind = RecognizeTextKind(replay->Peeked(), replay->SourceEnded());
  std::size_t looked_at = replay->Peeked().size();
  while (!kind) {
    const std::size_t had = replay->Peeked().size();
    replay->PeekMore(kTextKindBytes);
    const std::span<const unsigned char> start = replay->Peeked();
    const std::span<const unsigned char> came = start.subspan(had);
    const bool whole = replay->SourceEnded() || start.size() >= kTextKindBytes;
    if (whole || start.size() >= looked_at + kLookAgainAfter ||
        std::find(came.begin(), came.end(), '\n') != came.end()) {
      kind = RecognizeTextKind(start, replay->SourceEnded());
      looked_at = start.size();
    }
  }
  switch (kind->kind) {
    case TextKind::Kind::kAsItStands:
      return replay;
    case TextKind::Kind::kRecoded: {
      reporter.Note(input_name + ": " + Found(kind->recoding) +
                    " (re-saved by an editor?); read it converted back");
      // Reading a file back is most of the work of reading it: on a thread of its own, it runs
      // beside the walk. A pipe's bytes go on as they come, which reading ahead would hold up.
      const bool file = replay->ReadsWithoutWaiting();
      std::unique_ptr<ByteSource> recoded = RecodeSource(std::move(replay), kind->recoding);
      return file ? ReadAhead(std::move(recoded)) : std::move(recoded);
    }
    case TextKind::Kind::kWindows1251:
      throw RefusedInput(input_name +
                         ": the text is Windows-1251, not CP866 (re-saved by an editor?); "
                         "Windows-1251 has no character for the record separator, so no record "
                         "can be read from it: read the original log");
    case TextKind::Kind::kZip:
      throw RefusedInput(input_name + ": a zip archive: unpack it first");
  }
  return replay;
}

}  // namespace kelpalog
