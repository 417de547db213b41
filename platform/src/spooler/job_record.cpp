/*
 * Turns a JobRecord into line-based text and back: a fixed first line, then key=value lines.
 * Strings are written escaped as UTF-8 and numbers in decimal. The submit time is eight numbers,
 * page offsets a space-separated list and the settings record lowercase hex. JobRecordDecode
 * parses those forms strictly and fails on any malformed line or value, but skips keys it does not
 * know. Each text/parse helper pair must stay in step, since decoding starts from an empty
 * JobRecord and sets only the keys present.
 */
#include "spooler/job_record.h"

#include <array>
#include <charconv>
#include <optional>

#include "text/utf.h"

namespace kelo::platform {
namespace {

constexpr std::string_view kFirstLine = "KELO-JOB 1";

// Only backslash, newline and carriage return are escaped, which keeps every value on one line.
// '=' needs no escape because decoding splits at the first one.
std::string Escape(std::u16string_view text) {
  std::string escaped;
  for (char c : Utf8FromUtf16(text)) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else escaped += c;
  }
  return escaped;
}

// Fails on a trailing lone backslash or on any escape other than backslash, n or r. Example: a,
// backslash, n, b decodes to a, newline, b.
std::optional<std::u16string> Unescape(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    if (text[i] == '\\') plain += '\\';
    else if (text[i] == 'n') plain += '\n';
    else if (text[i] == 'r') plain += '\r';
    else return std::nullopt;
  }
  return Utf16FromUtf8(plain);
}

// The whole text must be decimal digits that fit a DWORD: "12" gives 12, while "", "12x", "-1" and
// "4294967296" fail.
std::optional<DWORD> Number(std::string_view text) {
  DWORD value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<uint64_t> Number64(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string OffsetsText(const std::vector<uint64_t>& offsets) {
  std::string text;
  for (uint64_t offset : offsets) text += (text.empty() ? "" : " ") + std::to_string(offset);
  return text;
}

// Offsets must not decrease, and an empty text gives an empty list. Example: "0 512 512 900"
// parses, while "512 100" and a double space both fail.
bool OffsetsParse(std::string_view text, std::vector<uint64_t>& offsets) {
  offsets.clear();
  while (!text.empty()) {
    const size_t space = text.find(' ');
    auto value = Number64(text.substr(0, space));
    if (!value || (!offsets.empty() && *value < offsets.back())) return false;
    offsets.push_back(*value);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return true;
}

// Eight WORD fields in SYSTEMTIME member order, which TimeParse reads back in the same order.
std::string TimeText(const SYSTEMTIME& time) {
  const std::array<WORD, 8> parts = {time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                                     time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
  std::string text;
  for (WORD part : parts) text += (text.empty() ? "" : " ") + std::to_string(part);
  return text;
}

bool TimeParse(std::string_view text, SYSTEMTIME& time) {
  std::array<WORD*, 8> parts = {&time.wYear, &time.wMonth,  &time.wDayOfWeek, &time.wDay,
                                &time.wHour, &time.wMinute, &time.wSecond,    &time.wMilliseconds};
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t space = text.find(' ');
    // The first seven fields must end at a space; the last takes the rest of the text, so anything
    // after it fails the number parse.
    const std::string_view word = i + 1 < parts.size() ? text.substr(0, space) : text;
    auto value = Number(word);
    // The value is parsed as a DWORD, so 70000 parses but is refused here for not fitting a WORD.
    if (!value || *value > 0xFFFF || (i + 1 < parts.size() && space == std::string_view::npos)) return false;
    *parts[i] = static_cast<WORD>(*value);
    text.remove_prefix(i + 1 < parts.size() ? space + 1 : text.size());
  }
  return true;
}

std::string HexText(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// Only an even length of lowercase digits, as HexText writes them, is accepted.
bool HexParse(std::string_view text, std::vector<uint8_t>& bytes) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

}  // namespace

std::string JobRecordEncode(const JobRecord& job) {
  // Keys are written in a fixed order, but JobRecordDecode accepts them in any order.
  std::string text = std::string(kFirstLine) + "\n";
  auto line = [&](std::string_view key, const std::string& value) { text += std::string(key) + "=" + value + "\n"; };
  line("Id", std::to_string(job.id));
  line("Printer", Escape(job.printer));
  line("Document", Escape(job.document));
  line("User", Escape(job.user));
  line("Machine", Escape(job.machine));
  line("Datatype", Escape(job.datatype));
  line("StatusText", Escape(job.statusText));
  line("Status", std::to_string(job.status));
  line("Priority", std::to_string(job.priority));
  line("TotalPages", std::to_string(job.totalPages));
  line("PagesPrinted", std::to_string(job.pagesPrinted));
  line("Submitted", TimeText(job.submitted));
  line("WriterProcess", std::to_string(job.writerProcess));
  line("Restarts", std::to_string(job.restarts));
  line("Held", job.held ? "1" : "0");
  line("Ejected", job.ejected ? "1" : "0");
  // SpoolBytes and SpoolChecksum are written only for a sealed spool, and decoding either one sets
  // spoolSealed again.
  if (job.spoolSealed) {
    line("SpoolBytes", std::to_string(job.spoolBytes));
    line("SpoolChecksum", std::to_string(job.spoolChecksum));
  }
  // PageOffsets is always written, as an empty value when there are no marks; DevMode is left out
  // when empty.
  line("PageOffsets", OffsetsText(job.pageOffsets));
  if (!job.devMode.empty()) line("DevMode", HexText(job.devMode));
  return text;
}

bool JobRecordDecode(std::string_view text, JobRecord& job) {
  // The first line must match exactly and be followed by a newline, so the first line alone, with
  // no newline, fails.
  if (!text.starts_with(kFirstLine) || text.size() == kFirstLine.size() || text[kFirstLine.size()] != '\n') return false;
  text.remove_prefix(kFirstLine.size() + 1);
  // Starts from a default record, so a key that is absent keeps its default value.
  job = JobRecord{};
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line, the last included, must end with a newline; text ending mid-line counts as cut
    // short.
    if (end == std::string_view::npos) return false;  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const size_t equals = line.find('=');
    // A line without '=' fails the whole record. The value is everything after the first '=', so
    // it may itself contain '='.
    if (equals == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);

    struct StringField {
      std::string_view key;
      std::u16string* field;
    };
    const StringField strings[] = {{"Printer", &job.printer}, {"Document", &job.document}, {"User", &job.user},
                                   {"Machine", &job.machine}, {"Datatype", &job.datatype}, {"StatusText", &job.statusText}};
    struct NumberField {
      std::string_view key;
      DWORD* field;
    };
    const NumberField numbers[] = {{"Id", &job.id},
                                   {"Status", &job.status},
                                   {"Priority", &job.priority},
                                   {"TotalPages", &job.totalPages},
                                   {"PagesPrinted", &job.pagesPrinted},
                                   {"WriterProcess", &job.writerProcess},
                                   {"Restarts", &job.restarts}};
    // Each line's key is matched against both tables, and a key repeated later in the text
    // overwrites the earlier value.
    bool known = false;
    for (const auto& entry : strings) {
      if (entry.key != key) continue;
      auto parsed = Unescape(value);
      if (!parsed) return false;
      *entry.field = std::move(*parsed);
      known = true;
    }
    for (const auto& entry : numbers) {
      if (entry.key != key) continue;
      auto parsed = Number(value);
      if (!parsed) return false;
      *entry.field = *parsed;
      known = true;
    }
    // Keys matched neither by the tables nor below are passed over, so unknown keys do not fail
    // decoding.
    if (known) continue;
    if (key == "Submitted") {
      if (!TimeParse(value, job.submitted)) return false;
    } else if (key == "SpoolBytes" || key == "SpoolChecksum") {
      auto parsed = Number64(value);
      if (!parsed) return false;
      (key == "SpoolBytes" ? job.spoolBytes : job.spoolChecksum) = *parsed;
      job.spoolSealed = true;
    } else if (key == "PageOffsets") {
      if (!OffsetsParse(value, job.pageOffsets)) return false;
    } else if (key == "DevMode") {
      if (!HexParse(value, job.devMode)) return false;
    } else if (key == "Held" || key == "Ejected") {
      // Only "0" and "1" are accepted for the two flags.
      if (value != "0" && value != "1") return false;
      (key == "Held" ? job.held : job.ejected) = value == "1";
    }
  }
  // Even when every line parsed, a record is refused without a nonzero Id and a non-empty Printer.
  return job.id != 0 && !job.printer.empty();
}

}  // namespace kelo::platform
