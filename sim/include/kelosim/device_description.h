// The network printer's UPnP device description and the HTTP answers of its description
// server.
//
// Reaction to requests (the server closes the connection after every answer):
// - a head that HttpHeadParse refuses (http_head.h), or a start line that is not
//   "METHOD TARGET HTTP/1.x": 400;
// - a method other than GET: 405; a target other than kDescriptionPath (a query included): 404.
#pragma once

#include <string>
#include <string_view>

namespace kelo::sim {

inline constexpr std::string_view kDescriptionPath = "/Printer.xml";
inline constexpr std::string_view kPrinterMaker = "Veltrane";
inline constexpr std::string_view kPrinterModel = "RZ T300";

struct DescriptionFields {
  std::string maker{kPrinterMaker};
  std::string model{kPrinterModel};
  std::string deviceUuid;  // "uuid:..."
};

// The description XML; its friendlyName is the maker, a blank and the model, escaped.
std::string DeviceDescriptionXml(const DescriptionFields& fields);

// The whole answer to the request whose head (through its empty line) is `head`.
std::string DescriptionAnswer(std::string_view head, const DescriptionFields& fields);
// The answer to a head that grew past what the server reads.
std::string DescriptionAnswerTooLarge();

}  // namespace kelo::sim
