/*
 * Reads a parsed INF as an amd64 printer driver package in two stages. PrinterPackageRead checks
 * [Version] and collects each model's name, install section and hardware IDs from [Manufacturer].
 * For a model, picked for example by PrinterModelFind, PrinterInstallRead resolves its install
 * section: the CopyFiles entries become copies with source and destination folders, the driver,
 * config, data and help files must be among the copies to the driver folder, and other
 * driver-folder files become dependents. PrinterPackageIsOlder orders packages by their DriverVer.
 */
#include "devinstall/printer_package.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "devinstall/dirid_folders.h"
#include "win32/setupapi.h"

namespace kelo::platform {
namespace {

constexpr std::string_view kPrinterClass = "Printer";
// When ClassGuid is given it must equal this text, with ASCII case ignored.
constexpr std::string_view kPrinterClassGuid = "{4D36E979-E325-11CE-BFC1-08002BE10318}";
// Appended after a dot to prefer a machine-specific section: DecoratedFind takes [Install.NTamd64]
// over [Install].
constexpr std::string_view kPlatformDecoration = "NTamd64";

// Any other key in [Version] makes KeysCheck fail, so a newly supported directive must be listed
// here.
constexpr std::string_view kVersionKeys[] = {"Signature", "Class",       "ClassGuid",           "Provider",
                                             "DriverVer", "CatalogFile", "CatalogFile.NTamd64", "PnpLockdown"};
// Any other key in an install section is refused by KeysCheck.
constexpr std::string_view kInstallKeys[] = {"CopyFiles", "DriverFile",      "ConfigFile",     "DataFile",
                                             "HelpFile",  "LanguageMonitor", "DefaultDataType"};

bool IsOneOf(std::string_view key, std::span<const std::string_view> known) {
  return std::any_of(known.begin(), known.end(), [&](std::string_view name) { return InfNamesEqual(key, name); });
}

// The single value of `key` in a section; empty when the line is missing.
std::string Value(const InfSection& section, std::string_view key) {
  // Takes the first line with the key and joins its fields with bare commas: "DriverVer =
  // 01/02/2020, 1.0" gives "01/02/2020,1.0". A missing key and an empty value both give "".
  for (const auto& line : section.lines) {
    if (line.key && InfNamesEqual(*line.key, key)) {
      std::string joined;
      for (size_t i = 0; i < line.fields.size(); ++i) joined += (i ? "," : "") + line.fields[i];
      return joined;
    }
  }
  return {};
}

// The lines of a section that may be missing.
const std::vector<InfLine>& LinesOf(const InfSection* section) {
  // A static empty list, so the reference stays valid and a missing section reads as one without
  // lines.
  static const std::vector<InfLine> kNone;
  return section ? section->lines : kNone;
}

bool Fail(InfProblem* problem, InfProblem found) {
  *problem = std::move(found);
  return false;
}

// Only known keys, each line with one.
bool KeysCheck(const InfFile& inf, const InfSection& section, std::span<const std::string_view> known, InfProblem* problem) {
  for (const auto& line : section.lines) {
    if (!line.key)
      return Fail(problem, InfLineProblem(inf, line.number, ERROR_GENERAL_SYNTAX, "a line without a key in [" + section.name + "]"));
    if (!IsOneOf(*line.key, known)) {
      return Fail(problem, InfLineProblem(inf, line.number, ERROR_GENERAL_SYNTAX,
                                          "the directive '" + *line.key + "' in [" + section.name + "] is not supported"));
    }
  }
  return true;
}

// A number of 1 to `digits` decimal digits no larger than `most`.
bool IsNumber(std::string_view text, size_t digits, unsigned most) {
  // The digit limit counts the whole text, leading zeros included, so "007" fails for 2 digits. A
  // sign, other trailing text or an overflow also fails.
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && text.size() <= digits && error == std::errc() && end == text.data() + text.size() && value <= most;
}

// "mm/dd/yyyy" and an optional "w.x.y.z" of one to four numbers.
bool DriverVerRead(const std::string& value, PrinterPackage* package) {
  // The date comes before the first comma and the version after it; an empty DriverVer has no '/'
  // and is refused.
  const size_t comma = value.find(',');
  const std::string date = value.substr(0, comma);
  const std::string version = comma == std::string::npos ? std::string() : value.substr(comma + 1);
  const size_t slash1 = date.find('/'), slash2 = date.find('/', slash1 + 1);
  if (slash1 == std::string::npos || slash2 == std::string::npos) return false;
  const std::string month = date.substr(0, slash1), day = date.substr(slash1 + 1, slash2 - slash1 - 1), year = date.substr(slash2 + 1);
  // Month and day may have one or two digits and must not go over 12 and 31; the year needs
  // exactly four digits.
  if (!IsNumber(month, 2, 12) || !IsNumber(day, 2, 31) || year.size() != 4 || !IsNumber(year, 4, 9999)) return false;
  // Padding makes the date "mm/dd/yyyy" at fixed positions, which PrinterPackageIsOlder reads by
  // offset: "1/2/2020" becomes "01/02/2020".
  auto two = [](const std::string& number) { return number.size() == 1 ? "0" + number : number; };
  package->driverDate = two(month) + "/" + two(day) + "/" + year;
  if (!version.empty()) {
    int parts = 0;
    // Using <= means a trailing or doubled dot ("1." or "1..2") yields an empty part, which
    // IsNumber refuses. Each part may have up to 5 digits and be at most 65535.
    for (size_t start = 0; start <= version.size(); ++parts) {
      size_t dot = version.find('.', start);
      if (dot == std::string::npos) dot = version.size();
      if (!IsNumber(std::string_view(version).substr(start, dot - start), 5, 65535)) return false;
      start = dot + 1;
    }
    if (parts > 4) return false;
  }
  package->driverVersion = version;
  return true;
}

// A plain file name: no folder, no drive, no wildcard.
bool IsFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
  });
}

// A relative folder "a\b" of plain names as "a/b"; nothing for another form.
std::optional<std::string> RelativeFolder(std::string_view text) {
  // Either separator is accepted and each part must be a plain name, so ".." and a doubled
  // separator are refused. "drivers\x64" gives "drivers/x64" and empty text gives "", the INF's
  // own folder.
  std::string folder;
  while (!text.empty() && (text.front() == '\\' || text.front() == '/')) text.remove_prefix(1);  // "\sub" is below the INF too
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!IsFileName(part)) return std::nullopt;
    folder += (folder.empty() ? "" : "/") + std::string(part);
    start = end + 1;
  }
  return folder;
}

// The section of a name decorated for this machine when the INF has one, else the plain one.
const InfSection* DecoratedFind(const InfFile& inf, const std::string& name) {
  if (const InfSection* decorated = inf.Find(name + "." + std::string(kPlatformDecoration))) return decorated;
  return inf.Find(name);
}

// Where a file of the package is: its SourceDisksFiles line and its disk's path.
bool SourceFind(const InfFile& inf, const std::string& sourceName, int line, std::string* folder, InfProblem* problem) {
  // An amd64-decorated section is used whole, instead of the plain one, whenever it exists.
  const InfSection* files = inf.Find("SourceDisksFiles.amd64") ? inf.Find("SourceDisksFiles.amd64") : inf.Find("SourceDisksFiles");
  const InfSection* disks = inf.Find("SourceDisksNames.amd64") ? inf.Find("SourceDisksNames.amd64") : inf.Find("SourceDisksNames");
  const InfLine* entry = nullptr;
  // With no break, a file listed more than once takes its last line.
  for (const auto& candidate : LinesOf(files)) {
    if (candidate.key && InfNamesEqual(*candidate.key, sourceName)) entry = &candidate;
  }
  if (!entry || entry->fields.empty()) {
    return Fail(problem, InfLineProblem(inf, line, ERROR_LINE_NOT_FOUND, "the file '" + sourceName + "' is not in [SourceDisksFiles]"));
  }
  const InfLine* disk = nullptr;
  for (const auto& candidate : LinesOf(disks)) {
    // The disk number is matched exactly, with case kept, against the first field of the file's
    // line, e.g. "a.dll = 1,x64".
    if (candidate.key && *candidate.key == entry->fields[0]) disk = &candidate;
  }
  if (!disk) {
    return Fail(problem,
                InfLineProblem(inf, entry->number, ERROR_LINE_NOT_FOUND, "disk " + entry->fields[0] + " is not in [SourceDisksNames]"));
  }
  // The disk's folder is the fourth field of its line ('1 = "Disk",,,drivers' gives "drivers") and
  // the file's subfolder is the second field of its own line; a missing field means the INF
  // folder.
  const auto diskPath = RelativeFolder(disk->fields.size() > 3 ? disk->fields[3] : "");
  const auto subfolder = RelativeFolder(entry->fields.size() > 1 ? entry->fields[1] : "");
  if (!diskPath || !subfolder) {
    return Fail(problem,
                InfLineProblem(inf, entry->number, ERROR_GENERAL_SYNTAX, "the source folder of '" + sourceName + "' is not below the INF"));
  }
  *folder = *diskPath + (!diskPath->empty() && !subfolder->empty() ? "/" : "") + *subfolder;
  return true;
}

// The Windows folder of a file-list section, from [DestinationDirs].
bool DestinationFind(const InfFile& inf, const std::string& section, int line, std::string* folder, InfProblem* problem) {
  const InfSection* destinations = inf.Find("DestinationDirs");
  const InfLine* chosen = nullptr;
  // A line for the section itself replaces any choice made so far; DefaultDestDir is taken only
  // while nothing has been chosen.
  for (const auto& candidate : LinesOf(destinations)) {
    if (!candidate.key) continue;
    if (InfNamesEqual(*candidate.key, section)) chosen = &candidate;
    if (!chosen && InfNamesEqual(*candidate.key, "DefaultDestDir")) chosen = &candidate;
  }
  if (!chosen || chosen->fields.empty()) {
    return Fail(problem,
                InfLineProblem(inf, line, ERROR_LINE_NOT_FOUND, "no destination folder for '" + section + "' in [DestinationDirs]"));
  }
  // Only a bare DIRID is accepted: "Files = 12,drivers" is refused.
  if (chosen->fields.size() > 1) {
    return Fail(problem, InfLineProblem(inf, chosen->number, ERROR_GENERAL_SYNTAX, "a subfolder of a destination is not supported"));
  }
  const auto found = DiridFolder(chosen->fields[0]);
  if (!found) {
    return Fail(problem,
                InfLineProblem(inf, chosen->number, ERROR_PATH_NOT_FOUND, "DIRID " + chosen->fields[0] + " has no folder on this machine"));
  }
  *folder = *found;
  return true;
}

bool FileAdd(const InfFile& inf, int line, std::string target, std::string source, const std::string& folder, PrinterInstall* install,
             InfProblem* problem) {
  // An empty source name means the file keeps its name.
  if (source.empty()) source = target;
  if (!IsFileName(target) || !IsFileName(source)) {
    return Fail(problem, InfLineProblem(inf, line, ERROR_GENERAL_SYNTAX, "'" + target + "' is not a plain file name"));
  }
  PackageFileCopy copy{target, source, "", folder};
  // The source is looked up before the duplicate check, so a file listed twice must still be in
  // [SourceDisksFiles]. Duplicates match on target name and folder, case ignored, and the first
  // copy is kept.
  if (!SourceFind(inf, source, line, &copy.sourceFolder, problem)) return false;
  for (const auto& known : install->files) {
    if (InfNamesEqual(known.targetName, target) && InfNamesEqual(known.folder, folder)) return true;  // listed twice: copied once
  }
  install->files.push_back(std::move(copy));
  return true;
}

bool CopyFilesRead(const InfFile& inf, const InfLine& line, PrinterInstall* install, InfProblem* problem) {
  for (const std::string& item : line.fields) {
    // "@name" copies that one file to DefaultDestDir; any other item names a file-list section.
    if (item.starts_with("@")) {
      std::string folder;
      if (!DestinationFind(inf, "DefaultDestDir", line.number, &folder, problem)) return false;
      if (!FileAdd(inf, line.number, item.substr(1), "", folder, install, problem)) return false;
      continue;
    }
    const InfSection* list = inf.Find(item);
    if (!list) return Fail(problem, InfLineProblem(inf, line.number, ERROR_SECTION_NOT_FOUND, "no file-list section [" + item + "]"));
    std::string folder;
    if (!DestinationFind(inf, list->name, line.number, &folder, problem)) return false;
    for (const auto& entry : list->lines) {
      // File-list lines must have no key and one to four fields; only the target and source fields
      // are used.
      if (entry.key || entry.fields.empty() || entry.fields.size() > 4) {
        return Fail(problem,
                    InfLineProblem(inf, entry.number, ERROR_GENERAL_SYNTAX, "a line of [" + list->name + "] is not 'file[,source]'"));
      }
      if (!FileAdd(inf, entry.number, entry.fields[0], entry.fields.size() > 1 ? entry.fields[1] : "", folder, install, problem))
        return false;
    }
  }
  return true;
}

}  // namespace

bool PrinterPackageRead(const InfFile& inf, PrinterPackage* package, InfProblem* problem) {
  const InfSection* version = inf.Find("Version");
  if (!version) return Fail(problem, InfLineProblem(inf, 0, ERROR_WRONG_INF_STYLE, "no [Version] section"));
  if (!KeysCheck(inf, *version, kVersionKeys, problem)) return false;
  const std::string signature = Value(*version, "Signature");
  // Both signatures are accepted, case ignored.
  if (!InfNamesEqual(signature, "$Windows NT$") && !InfNamesEqual(signature, "$Chicago$")) {
    return Fail(problem, InfLineProblem(inf, 0, ERROR_WRONG_INF_STYLE, "the signature is not \"$Windows NT$\""));
  }
  package->className = Value(*version, "Class");
  if (package->className.empty()) return Fail(problem, InfLineProblem(inf, 0, ERROR_NO_ASSOCIATED_CLASS, "no Class in [Version]"));
  const std::string classGuid = Value(*version, "ClassGuid");
  // Class must be Printer; ClassGuid may be left out but must match when it is given.
  if (!InfNamesEqual(package->className, kPrinterClass) || (!classGuid.empty() && !InfNamesEqual(classGuid, kPrinterClassGuid))) {
    return Fail(problem, InfLineProblem(inf, 0, ERROR_CLASS_MISMATCH, "the class is not Printer"));
  }
  package->provider = Value(*version, "Provider");
  if (!DriverVerRead(Value(*version, "DriverVer"), package)) {
    return Fail(problem, InfLineProblem(inf, 0, ERROR_GENERAL_SYNTAX, "DriverVer is not 'mm/dd/yyyy[,w.x.y.z]'"));
  }

  const InfSection* manufacturers = inf.Find("Manufacturer");
  if (!manufacturers) return Fail(problem, InfLineProblem(inf, 0, ERROR_SECTION_NOT_FOUND, "no [Manufacturer] section"));
  package->models.clear();
  for (const auto& maker : manufacturers->lines) {
    // The maker's key is not used; its first field is the base name of its models section.
    if (maker.fields.empty())
      return Fail(problem, InfLineProblem(inf, maker.number, ERROR_GENERAL_SYNTAX, "a manufacturer without its models section"));
    std::string section = maker.fields[0];
    // With decorations only NTamd64 or NTamd64.<os> counts, and the first one found is used:
    // "Models, NTx86, NTamd64.10.0" reads [Models.NTamd64.10.0]. A maker whose decorations have
    // neither form is skipped.
    if (maker.fields.size() > 1) {
      // Decorations: the models of this machine are in the section decorated NTamd64 (with or
      // without an OS version after it); a maker without one has none here.
      const auto decoration = std::find_if(maker.fields.begin() + 1, maker.fields.end(), [](const std::string& d) {
        return InfNamesEqual(d, kPlatformDecoration) ||
               (d.size() > kPlatformDecoration.size() && InfNamesEqual(d.substr(0, kPlatformDecoration.size()), kPlatformDecoration) &&
                d[kPlatformDecoration.size()] == '.');
      });
      if (decoration == maker.fields.end()) continue;
      section += "." + *decoration;
    }
    const InfSection* models = inf.Find(section);
    if (!models) return Fail(problem, InfLineProblem(inf, maker.number, ERROR_SECTION_NOT_FOUND, "no models section [" + section + "]"));
    for (const auto& line : models->lines) {
      // A model line is "name = install-section, id1[, id2...]" with at least one hardware ID.
      if (!line.key || line.fields.size() < 2 || line.fields[0].empty() || line.fields[1].empty()) {
        return Fail(problem,
                    InfLineProblem(inf, line.number, ERROR_GENERAL_SYNTAX, "a model line is not 'name = install-section, hardware-id'"));
      }
      package->models.push_back({*line.key, line.fields[0], std::vector<std::string>(line.fields.begin() + 1, line.fields.end())});
    }
  }
  return true;
}

// Models are searched in order and the first with a matching ID, case ignored, is returned.
const PrinterModel* PrinterModelFind(const PrinterPackage& package, std::string_view hardwareId) {
  for (const auto& model : package.models) {
    for (const auto& id : model.hardwareIds) {
      if (InfNamesEqual(id, hardwareId)) return &model;
    }
  }
  return nullptr;
}

bool PrinterInstallRead(const InfFile& inf, const PrinterModel& model, PrinterInstall* install, InfProblem* problem) {
  const InfSection* section = DecoratedFind(inf, model.installSection);
  if (!section) return Fail(problem, InfLineProblem(inf, 0, ERROR_SECTION_NOT_FOUND, "no install section [" + model.installSection + "]"));
  if (!KeysCheck(inf, *section, kInstallKeys, problem)) return false;
  *install = PrinterInstall{};
  for (const auto& line : section->lines) {
    // line.key can be read directly because KeysCheck has already refused keyless lines; each
    // CopyFiles line is read in order.
    if (InfNamesEqual(*line.key, "CopyFiles") && !CopyFilesRead(inf, line, install, problem)) return false;
  }
  struct Named {
    std::string_view key;
    std::string* field;
    bool required;
  };
  // Driver, config and data files are required; an empty one can never match, since IsFileName
  // refuses empty target names. The help file is checked only when it is given.
  for (const Named& named : {Named{"DriverFile", &install->driverFile, true}, Named{"ConfigFile", &install->configFile, true},
                             Named{"DataFile", &install->dataFile, true}, Named{"HelpFile", &install->helpFile, false}}) {
    *named.field = Value(*section, named.key);
    if (named.field->empty() && !named.required) continue;
    const bool copied = std::any_of(install->files.begin(), install->files.end(), [&](const PackageFileCopy& file) {
      return InfNamesEqual(file.targetName, *named.field) && InfNamesEqual(file.folder, kPrinterDriverFolder);
    });
    if (!copied) {
      return Fail(problem,
                  InfLineProblem(inf, 0, ERROR_LINE_NOT_FOUND,
                                 std::string(named.key) + " '" + *named.field + "' is not copied to the driver folder (DIRID 66000)"));
    }
  }
  install->defaultDataType = Value(*section, "DefaultDataType");
  const std::string monitor = Value(*section, "LanguageMonitor");
  if (!monitor.empty()) {
    // Value rejoins fields, so "Mon, lib.dll" and '"Mon,lib.dll"' both split into the name Mon and
    // the library lib.dll; with no library the line is refused.
    const size_t comma = monitor.find(',');
    install->monitorName = monitor.substr(0, comma);
    install->monitorLibrary = comma == std::string::npos ? "" : monitor.substr(comma + 1);
    if (install->monitorName.empty() || !IsFileName(install->monitorLibrary)) {
      return Fail(problem, InfLineProblem(inf, 0, ERROR_GENERAL_SYNTAX, "LanguageMonitor is not \"name,library\""));
    }
  }
  // Every other file copied to the driver folder becomes a dependent file, in copy order.
  for (const auto& file : install->files) {
    if (!InfNamesEqual(file.folder, kPrinterDriverFolder)) continue;
    bool named = false;
    for (const std::string* main : {&install->driverFile, &install->configFile, &install->dataFile, &install->helpFile}) {
      named = named || InfNamesEqual(*main, file.targetName);
    }
    if (!named) install->dependentFiles.push_back(file.targetName);
  }
  return true;
}

bool PrinterPackageIsOlder(const PrinterPackage& a, const PrinterPackage& b) {
  // mm/dd/yyyy compared as yyyy, mm, dd; versions number by number.
  auto dateKey = [](const std::string& date) { return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2); };
  auto versionKey = [](const std::string& version) {
    std::array<unsigned, 4> parts{};
    size_t index = 0;
    for (size_t start = 0; start < version.size() && index < parts.size(); ++index) {
      size_t dot = version.find('.', start);
      if (dot == std::string::npos) dot = version.size();
      std::from_chars(version.data() + start, version.data() + dot, parts[index]);
      start = dot + 1;
    }
    return parts;
  };
  if (dateKey(a.driverDate) != dateKey(b.driverDate)) return dateKey(a.driverDate) < dateKey(b.driverDate);
  return versionKey(a.driverVersion) < versionKey(b.driverVersion);
}

}  // namespace kelo::platform
