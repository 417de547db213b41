// A printer interface driver for the winspool tests, small enough that a test can tell what
// it did to a record. Its record is a DEVMODEW with an 8-byte private part: the signature
// "TUID" and how many merges the record went through. Its merge starts from its default
// record (orientation 1, copies 1, media type 1, device name "UI Test Model"), takes the
// input's orientation 1..2, copies 1..9 and media type 1..4, and counts one merge more than
// the input had. Its document sheet has one page, which presses OK at once (Cancel when the
// input asks for 7 copies); OK turns the output to landscape. DrvDeviceCapabilities answers
// two forms, 9 copies and, for DC_FIELDS, the dmFields of the record it was given (0 for
// none); DrvConvertDevMode gives the default record and converts between record sizes;
// DevQueryPrintEx refuses a job whose media type differs from the printer data value
// "LoadedMedia" (REG_DWORD; none: every job prints), with the message "Media N is not
// loaded". PrinterProperties is not exported.
#include <algorithm>
#include <cstring>
#include <string>

#include "win32.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kSignature = 0x44495554;  // "TUID"
constexpr WORD kPageId = 100;

struct TestRecord {
  DEVMODEW dm;
  DWORD signature;
  DWORD merges;
};
static_assert(sizeof(TestRecord) == 228);

HINSTANCE module = nullptr;

void DefaultFill(TestRecord* record) {
  *record = TestRecord{};
  std::u16string(u"UI Test Model").copy(record->dm.dmDeviceName, CCHDEVICENAME - 1);
  record->dm.dmSpecVersion = DM_SPECVERSION;
  record->dm.dmSize = sizeof(DEVMODEW);
  record->dm.dmDriverExtra = sizeof(TestRecord) - sizeof(DEVMODEW);
  record->dm.dmFields = DM_ORIENTATION | DM_COPIES | DM_MEDIATYPE;
  record->dm.dmOrientation = DMORIENT_PORTRAIT;
  record->dm.dmCopies = 1;
  record->dm.dmMediaType = 1;
  record->signature = kSignature;
}

void Merge(const DEVMODEW* input, DEVMODEW* output) {
  TestRecord merged;
  DefaultFill(&merged);
  if (input) {
    if (input->dmOrientation == 1 || input->dmOrientation == 2) merged.dm.dmOrientation = input->dmOrientation;
    if (input->dmCopies >= 1 && input->dmCopies <= 9) merged.dm.dmCopies = input->dmCopies;
    if (input->dmMediaType >= 1 && input->dmMediaType <= 4) merged.dm.dmMediaType = input->dmMediaType;
    const auto* whole = reinterpret_cast<const TestRecord*>(input);
    if (input->dmSize == sizeof(DEVMODEW) && input->dmDriverExtra == 8 && whole->signature == kSignature) merged.merges = whole->merges;
  }
  ++merged.merges;
  std::memcpy(output, &merged, sizeof merged);
}

struct Sheet {
  DOCUMENTPROPERTYHEADER* header = nullptr;
  PROPSHEETUI_INFO info{};
  LONG_PTR page = 0;
};

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<Sheet*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet));
    const bool cancel = sheet->header->pdmIn && sheet->header->pdmIn->dmCopies == 7;
    PostMessageW(GetParent(page), PSM_PRESSBUTTON, cancel ? PSBTN_CANCEL : PSBTN_OK, 0);
    return TRUE;
  }
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
    auto* sheet = reinterpret_cast<Sheet*>(GetWindowLongPtrW(page, DWLP_USER));
    sheet->header->pdmOut->dmOrientation = DMORIENT_LANDSCAPE;
    sheet->info.pfnComPropSheet(sheet->info.hComPropSheet, CPSFUNC_SET_RESULT, sheet->page, CPSUI_OK);
    return TRUE;
  }
  return FALSE;
}

LONG SheetStep(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      auto* sheet = new Sheet{header, *info, 0};
      info->UserData = reinterpret_cast<ULONG_PTR>(sheet);
      Merge(header->pdmIn, header->pdmOut);
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      page.hInstance = module;
      page.pszTemplate = MAKEINTRESOURCEW(kPageId);
      page.pfnDlgProc = PageProc;
      page.lParam = reinterpret_cast<LPARAM>(sheet);
      sheet->page = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
      info->Result = 1;
      return sheet->page ? 1 : -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* sheetHeader = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      sheetHeader->pTitle = const_cast<LPWSTR>(u"UI Test");
      sheetHeader->hInst = module;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      delete reinterpret_cast<Sheet*>(info->UserData);
      info->UserData = 0;
      return 1;
    default: return 1;
  }
}

}  // namespace

TEST_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module = instance;
  return TRUE;
}

TEST_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo) return SheetStep(pPSUIInfo, lParam);
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  if (!header) return -1;
  if (header->fMode == 0 || !header->pdmOut) {
    header->cbOut = sizeof(TestRecord);
    return sizeof(TestRecord);
  }
  if (!(header->fMode & (DM_UPDATE | DM_COPY))) return 1;
  Merge(header->pdmIn, header->pdmOut);
  return 1;
}

TEST_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE, LPWSTR, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode) {
  static const char16_t kNames[2][64] = {u"UI Small", u"UI Large"};
  switch (iDevCap) {
    case DC_FIELDS: return pDevMode ? pDevMode->dmFields : 0;
    case DC_PAPERS:
      if (pvOutput) {
        const WORD codes[2] = {0x4000, 0x4001};
        std::memcpy(pvOutput, codes, sizeof codes);
      }
      return 2;
    case DC_PAPERNAMES:
      if (pvOutput) std::memcpy(pvOutput, kNames, sizeof kNames);
      return 2;
    case DC_COPIES: return 9;
    default: return GDI_ERROR;
  }
}

TEST_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded, DWORD fMode) {
  if (!pcbNeeded) return FALSE;
  if (fMode == CDM_DRIVER_DEFAULT) {
    if (!pdmOut || *pcbNeeded < static_cast<LONG>(sizeof(TestRecord))) {
      *pcbNeeded = sizeof(TestRecord);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    DefaultFill(reinterpret_cast<TestRecord*>(pdmOut));
    *pcbNeeded = sizeof(TestRecord);
    return TRUE;
  }
  if (fMode != CDM_CONVERT || !pdmIn || !pdmOut) return FALSE;
  const WORD publicBytes = std::min(pdmIn->dmSize, pdmOut->dmSize);
  const WORD privateBytes = std::min(pdmIn->dmDriverExtra, pdmOut->dmDriverExtra);
  const WORD outSize = pdmOut->dmSize, outExtra = pdmOut->dmDriverExtra;
  std::memcpy(pdmOut, pdmIn, publicBytes);
  pdmOut->dmSize = outSize;
  pdmOut->dmDriverExtra = outExtra;
  std::memcpy(reinterpret_cast<BYTE*>(pdmOut) + outSize, reinterpret_cast<const BYTE*>(pdmIn) + pdmIn->dmSize, privateBytes);
  *pcbNeeded = outSize + outExtra;
  return TRUE;
}

TEST_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  DWORD loaded = 0, type = 0, needed = 0;
  WCHAR valueName[] = u"LoadedMedia";
  if (GetPrinterDataW(pDQPInfo->hPrinter, valueName, &type, reinterpret_cast<LPBYTE>(&loaded), sizeof loaded, &needed) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return TRUE;
  }
  const DWORD media = pDQPInfo->pDevMode ? pDQPInfo->pDevMode->dmMediaType : 0;
  if (media == loaded) return TRUE;
  std::u16string message = u"Media " + std::u16string(1, static_cast<char16_t>(u'0' + media % 10)) + u" is not loaded";
  pDQPInfo->cchNeeded = static_cast<DWORD>(message.size() + 1);
  if (pDQPInfo->pszErrorStr && pDQPInfo->cchErrorStr > 0) {
    const DWORD units = std::min<DWORD>(pDQPInfo->cchErrorStr, pDQPInfo->cchNeeded);
    std::memcpy(pDQPInfo->pszErrorStr, message.c_str(), units * sizeof(char16_t));
    pDQPInfo->pszErrorStr[units - 1] = u'\0';
  }
  return FALSE;
}
