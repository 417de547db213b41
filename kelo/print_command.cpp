// `kelo print`: prints PNG pictures the way an application does, through the application
// side of the graphics engine: a device context on the printer with a settings record,
// one document, one page per picture drawn with StretchDIBits.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "kelo_platform.h"
#include "picture_place.h"
#include "png_picture.h"
#include "print_driver_record.h"
#include "print_profile_check.h"
#include "print_request.h"
#include "print_settings.h"
#include "print_settings_override.h"
#include "render_printer.h"
#include "settings/settings_files.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Prefixes the message on stderr and returns the failure exit code, so callers can write `return
// Failure(...)`.
int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo print: %s\n", what.c_str());
  return kExitFailure;
}

// GetLastError is read while the text is built, so this must run right after the failing call,
// before any other call that could change the error.
std::string CallFailed(const char* call) { return std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")"; }

// Draws one picture as one page; false with `error`.
bool PagePrint(HDC hdc, const std::string& file, const PrintRequest& request, std::string* error) {
  // Each page reads its file again, so only one picture's rows are held at a time; PrintMain has
  // already probed every file.
  DibPicture picture;
  if (!DibPictureRead(file, &picture, error)) return false;
  if (StartPage(hdc) <= 0) {
    *error = CallFailed("StartPage");
    return false;
  }
  // Fit uses the printable area in device pixels; actual size uses the horizontal resolution alone
  // for both axes.
  const PicturePlace place = request.sizing == PictureSizing::kFit
                                 ? PictureFit(picture.width, picture.height, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES))
                                 : PictureActualSize(picture.width, picture.height, GetDeviceCaps(hdc, LOGPIXELSX));
  const BITMAPINFO info = picture.Info();
  // The whole source picture is stretched into the place; StretchDIBits returns the number of scan
  // lines drawn, so 0 counts as failure.
  if (StretchDIBits(hdc, place.x, place.y, place.width, place.height, 0, 0, picture.width, picture.height, picture.rows.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY) == 0) {
    *error = CallFailed("StretchDIBits");
    return false;
  }
  if (EndPage(hdc) <= 0) {
    *error = CallFailed("EndPage");
    return false;
  }
  return true;
}

int DocumentPrint(const RenderPrinter& printer, const DocumentSettings& settings, const PrintRequest& request) {
  const std::string printerName = Utf8FromWide(printer.name.c_str());
  // The public part of the record is given to CreateDCW, so the device context carries the
  // settings chosen in PrintMain.
  HDC hdc = CreateDCW(u"WINSPOOL", printer.name.c_str(), nullptr, &settings.dmPublic);
  if (!hdc) return Failure("cannot open the printer " + printerName + ": " + CallFailed("CreateDCW"));

  // The job is named after the first file's name without its folders, converted from UTF-8 for the
  // wide call.
  const std::u16string documentName = WideFromUtf8(std::filesystem::path(request.files[0]).filename().string());
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = documentName.c_str();
  // StartDocW returns the job id, which is printed below and used in the messages.
  const int job = StartDocW(hdc, &document);
  if (job <= 0) {
    const std::string error = CallFailed("StartDocW");
    DeleteDC(hdc);
    return Failure(error);
  }
  std::printf("job %d on %s\n", job, printerName.c_str());
  // Flushed so the job line appears before any later message on stderr.
  std::fflush(stdout);

  for (const std::string& file : request.files) {
    std::string error;
    if (!PagePrint(hdc, file, request, &error)) {
      // AbortDoc cancels the whole job, so the pages already drawn do not stay queued as a partial
      // document.
      AbortDoc(hdc);
      DeleteDC(hdc);
      return Failure(error + "; job " + std::to_string(job) + " cancelled");
    }
  }
  // Every way out of the function deletes the device context, including when EndDoc fails.
  if (EndDoc(hdc) <= 0) {
    const std::string error = CallFailed("EndDoc");
    DeleteDC(hdc);
    return Failure(error);
  }
  DeleteDC(hdc);
  const char* pages = request.files.size() == 1 ? "" : "s";
  // The final message depends on whether the spooler service runs; without it the job stays
  // queued, and the message says how to start the service.
  if (KeloSpoolerServiceRunning()) {
    std::printf("%zu page%s sent\n", request.files.size(), pages);
  } else {
    std::printf(
        "%zu page%s queued as job %d; no spooler service runs on this machine, so the job waits until one starts: "
        "run `kelo spooler`\n",
        request.files.size(), pages, job);
  }
  return kExitOk;
}

}  // namespace

extern const char kPrintUsage[] = R"help(usage: kelo print [OPTIONS] FILE.png...

Prints each PNG picture as one page (label) on a printer of the render driver keloprn,
through the machine's spooler service (kelo spooler). Pictures of any PNG kind are
printed as 24-bit colour; transparent parts are white. The job's settings record comes from
the printer's interface driver (DocumentPropertiesW): the printer's default settings,
merged by the driver; the options below change only the fields they name, and the driver
merges the record again before it is sent. A driver without an interface library gets a
record made from the printer model's defaults instead.

  --printer NAME          the printer; default: the only printer of the render driver
  --form NAME             the label form, by its name in the printer's form list, e.g.
                          "Label 4(in)x6(in)"; default: the printer's (see `kelo printer caps`)
  --copies N              copies of every page (dmCopies)
  --actual-size           the picture at its own size, 300 pixels an inch, from the top-left
                          corner of the printable area; default: scaled to fit it, centred
  --orientation portrait|landscape
  --material N|NAME       the label material (dmMediaType 1..11): plain, transparent,
                          glossy, matt, gloss-paper, gloss-synthetic-pet,
                          gloss-synthetic-pp, premium-gloss-synthetic-pp, matte-paper,
                          matte-synthetic, satin-synthetic
  --quality draft|low|medium|high
  --mirror                mirror the page left to right
  --rotate-180            turn the page by 180 degrees
  --mono                  print in grey
  --colour-management material|none|FILE
                          profile chosen by material and quality, none, or the ICC
                          profile FILE

The settings files c:\temp\kelocfgv1.g and c:\temp\kelocfgv2.g that the printer's
property pages write override these options in every job, as the driver documents:
orientation, form, quality, mirror, turn and colour management. kelo print says which of
its options they override; `kelo settings show` shows them, `kelo settings reset` removes
them. Without the first file, the driver saves the job's own settings in both.

The job waits in the queue until the machine's spooler service (kelo spooler) runs.
)help";

int PrintMain(Args args) {
  ParsedOptions options;
  PrintRequest request;
  std::string error;
  // Both option parsing and the conversion to a PrintRequest report their failures as usage
  // errors.
  if (!OptionsParse(args, PrintOptionsKnown(), false, &options, &error) || !PrintRequestRead(options, &request, &error)) {
    return UsageError("print", error);
  }
  // Every file is checked before the job starts, so a bad one leaves no half-printed job.
  for (const std::string& file : request.files) {
    LONG width = 0, height = 0;
    if (!DibPictureProbe(file, &width, &height, &error)) return Failure(error);
  }
  // The driver would print with no colour management at all and tell only its log.
  if (request.cmsMode == 2u && !PrintProfileCheck(ProfilePathForDriver(request.cmsProfile), request.cmsProfile, &error)) {
    return Failure(error);
  }
  RenderPrinter printer;
  if (!RenderPrinterFind(request.printer, &printer, &error)) return Failure(error);
  // Kept as filesBefore and compared with a second call after printing, to tell whether this job's
  // driver created the settings files.
  const bool filesBefore = SettingsFilesApply();
  DocumentSettings record;
  const DriverRecordResult read = DriverRecordRead(printer, &record, &error);
  if (read == DriverRecordResult::kFailed) return Failure(error);
  const bool fromDriver = read == DriverRecordResult::kRead;
  if (fromDriver && !filesBefore) SettingsFilesForget();
  if (!fromDriver) {
    std::fprintf(stderr,
                 "kelo print: the driver of %s has no printer interface library (DrvDocumentPropertySheets); the settings "
                 "are made from the printer model's defaults instead\n",
                 Utf8FromWide(printer.name.c_str()).c_str());
  }
  // A record from the driver gets only the named options set over it; without an interface driver,
  // the whole record is built from the model's defaults.
  if (!(fromDriver ? PrintOptionsApply(printer, request, &record, &error) : PrintSettingsBuild(printer, request, &record, &error))) {
    return Failure(error);
  }
  std::vector<SettingsOverride> overrides;
  // Overrides are found on the record before the driver's merge and are only reported; the job
  // still goes ahead.
  if (!PrintOverridesFind(printer, request, record, &overrides, &error)) return Failure(error);
  if (!overrides.empty()) std::fprintf(stderr, "kelo print: %s", PrintOverridesText(overrides).c_str());
  // Starts as a copy, so a record built without an interface driver is sent unmerged.
  DocumentSettings settings = record;
  if (fromDriver && !DriverRecordMerge(printer, record, &settings, &error)) return Failure(error);
  const int result = DocumentPrint(printer, settings, request);
  // If the files exist now but did not before, this job's settings were saved in them, and from
  // now on they override later jobs.
  if (!filesBefore && SettingsFilesApply()) {
    std::fprintf(stderr, "kelo print: the driver saved this job's settings in " SETTINGS_FILE_EXT_PATH " and " SETTINGS_FILE_PUBLIC_PATH
                         "; from now on they override the orientation, form, quality, mirror, turn and colour management of every "
                         "job (`kelo settings show`, `kelo settings reset`)\n");
  }
  return result;
}

}  // namespace kelo::cli
