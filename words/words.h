// The words d88ls says: every sentence of the listing, made here from the
// facts' kinds and numbers, as whole sentences with their plural forms.
// Both printers use them; the JSON's text fields are always English, for
// programs that show them, while the text listing speaks the user's
// language.
#ifndef D88CUT_WORDS_WORDS_H_
#define D88CUT_WORDS_WORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "id_groups.h"
#include "listing_facts.h"
#include "translator.h"

namespace d88 {

#if defined(__GNUC__) || defined(__clang__)
#define D88_FORMAT_ARG(n) __attribute__((format_arg(n)))
#else
#define D88_FORMAT_ARG(n)
#endif

class Words {
 public:
  // English, whatever the locale, and names as escaped bytes: for the JSON
  // and for programs.
  static Words English();
  // The user's language, as the locale asks (StartTranslating must have
  // run), and names as text where the output carries UTF-8.
  static Words Local();
  // A language by its code ("ja", "en"), with names as text: for the page.
  static Words ForLanguage(std::string_view code);

  // A message in the chosen language; its format arguments are checked
  // against the English text.
  const char* Tr(const char* english) const D88_FORMAT_ARG(2) {
    return translator.Get(english);
  }
  // The form of a message for the count `n`.
  const char* TrN(const char* one, const char* many, int64_t n) const
      D88_FORMAT_ARG(2) D88_FORMAT_ARG(3) {
    return translator.GetPlural(one, many, static_cast<uint64_t>(n));
  }
  // A message whose English means different things in different places.
  const char* TrC(const char* context, const char* english) const
      D88_FORMAT_ARG(3) {
    return translator.GetInContext(context, english);
  }
  // "en" or "ja".
  const char* Language() const { return translator.Code(); }
  // Names may be shown as text: the output carries UTF-8.
  bool TextNames() const { return textNames; }

  // A disk name as the output shows it: decoded from Shift-JIS where it is
  // valid text and the output carries UTF-8, else EscapeName's bytes.
  std::string ShownName(const std::string& name) const;

  // "2D", "2DD", "2HD", "1D", "1DD", or "unknown".
  std::string MediaName(int32_t mediaType) const;
  // "ok", "deleted data", "data CRC error", ..., or "0xNN".
  std::string StatusName(uint8_t status) const;
  // "double density (MFM)", "single density (FM)", or "density byte 0xNN".
  std::string DensityName(uint8_t density) const;
  // "write-protected", "not write-protected", or "write-protect byte 0xNN".
  std::string WriteProtectName(int32_t writeProtect) const;

  // The group as the listing shows it: "C9 H1 R1-16 N1", "C0 H0 R0 N0
  // x212", "C10 H1 R9 N1 (128 bytes)", "C0 H0 R1-26 N0 FM, interleave 2".
  std::string Group(const IdGroup& group) const;

  // The first line of a track before its groups: " 19  16 sectors  ", or
  // the whole line of a track without listed IDs (" 19  no records",
  // " 19  unformatted").
  std::string TrackHead(const TrackFacts& track) const;
  std::string Note(const TrackNote& note) const;
  // "track index 19: C9 H1", from the track's first record.
  std::string TrackLabel(const TrackFacts& track) const;

  // "image 0  "NAME"  media type 0x00 (2D)  disk size 348848 bytes".
  std::string ImageLine(const ImageFacts& image) const;
  std::string ImageUnreadable(const ImageFacts& image) const;
  // "track table of 160 entries: the first track starts at byte 672".
  std::string ShortTable(const ImageFacts& image) const;
  // Empty when the media type fits.
  std::string MediaNote(const ImageFacts& image) const;
  // "80 tracks; 84 of the 164 table entries are unused".
  std::string Summary(const ImageFacts& image) const;
  std::string TrailingBytes(int64_t bytes) const;
  std::string NoImage(const char* path) const;
  std::string CutHeading() const;

  // Why a run stops.
  std::string Stop(const StopFacts& stop) const;
  // A cut's line in two parts: "PROG  96 of 96 sectors," stays whole on
  // the first line, the rest may wrap: "written; 1 with a data CRC error:
  // track 21, C10 H1 R9; stops at ...".
  struct CutText {
    std::string count;
    std::string rest;
  };
  CutText Cut(const CutFacts& cut) const;
  std::string CutSummary(const CutFacts& cut) const;
  // What a downloaded file holds: "PROG: 96 sectors", "PROG: 40 of 96
  // sectors, the rest zeros".
  std::string CutFileText(const CutFacts& cut) const;

 private:
  // What separates the clauses of one line: "; ".
  const char* Clauses() const;
  // Said both of an image and of a cut it stops: the disk size field is
  // 2 GiB or more.
  std::string DiskSizeTooLarge(int64_t diskSize) const;

  Words(Translator translator, bool textNames)
      : translator(translator), textNames(textNames) {}

  Translator translator;
  bool textNames;
};

// Why an image file cannot be opened, from the errno value the reader (or
// the program's own reading) left: a pipe or a device said plainly, else
// the system's own words. The programs that read images all say it so.
const char* OpenFailureText(const Words& words, int error);

// The name as 8-bit text, with every byte outside printable ASCII (and the
// backslash and double quote) shown as \xNN, so that a name that is not
// text is visible as bytes and never garbles the terminal.
std::string EscapeName(const std::string& name);

}  // namespace d88

#endif  // D88CUT_WORDS_WORDS_H_
