// The words d88ls says: every sentence of the listing, made here from the
// facts' kinds and numbers, as whole sentences with their plural forms.
// Both printers use them; the JSON's text fields are always English, for
// programs that show them, while the text listing speaks the user's
// language.
#ifndef D88CUT_TOOL_D88LS_WORDS_H_
#define D88CUT_TOOL_D88LS_WORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "id_groups.h"
#include "listing_facts.h"

#if defined(__GNUC__) || defined(__clang__)
#define D88_FORMAT_ARG(n) __attribute__((format_arg(n)))
#else
#define D88_FORMAT_ARG(n)
#endif

class Words {
 public:
  // English, whatever the locale: for the JSON.
  static Words English();
  // The user's language, as the locale asks.
  static Words Local();

  // A message in the chosen language; its format arguments are checked
  // against the English text.
  const char* Tr(const char* english) const D88_FORMAT_ARG(2);
  // The form of a message for the count `n`.
  const char* TrN(const char* one, const char* many, int64_t n) const
      D88_FORMAT_ARG(2) D88_FORMAT_ARG(3);

  // "2D", "2DD", "2HD", "1D", "1DD", or "unknown".
  std::string MediaName(int32_t mediaType) const;
  // "ok", "deleted data", "data CRC error", ..., or "0xNN".
  std::string StatusName(uint8_t status) const;
  // "double density (MFM)", "single density (FM)", or "density byte 0xNN".
  std::string DensityName(uint8_t density) const;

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
  std::string ImageLine(const ImageFacts& image,
                        const std::string& shownName) const;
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
  explicit Words(bool local) : local(local) {}

  // Until the messages have translations, every language is English.
  [[maybe_unused]] bool local;
};

// The name as 8-bit text, with every byte outside printable ASCII (and the
// backslash and double quote) shown as \xNN, so that a name that is not
// text is visible as bytes and never garbles the terminal.
std::string EscapeName(const std::string& name);

#endif  // D88CUT_TOOL_D88LS_WORDS_H_
