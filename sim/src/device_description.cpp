/*
 * Builds the answer to an HTTP request for the printer's device description. DescriptionAnswer
 * parses the request head and refuses anything other than a GET of kDescriptionPath. Otherwise it
 * returns a 200 answer carrying the XML that DeviceDescriptionXml fills from maker, model and
 * device UUID. Every answer, refusals included, is a complete HTTP/1.1 message with its length and
 * CONNECTION: close, ready to be written as one block.
 */
#include "kelosim/device_description.h"

#include <optional>

#include "kelosim/http_head.h"

namespace kelo::sim {
namespace {

// Only &, < and > are replaced. Quotes pass through unchanged, since every value lands in element
// text and never in an attribute.
std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Answer(std::string_view status, std::string_view contentType, const std::string& body) {
  // CONTENT-LENGTH counts the body's bytes, not its characters.
  return "HTTP/1.1 " + std::string(status) + "\r\nCONTENT-TYPE: " + std::string(contentType) +
         "\r\nCONTENT-LENGTH: " + std::to_string(body.size()) + "\r\nCONNECTION: close\r\n\r\n" + body;
}

// A refusal's body is its status text plus a line end. For example, "404 Not Found\n" gives a
// length of 14.
std::string Refusal(std::string_view status) { return Answer(status, "text/plain", std::string(status) + "\n"); }

}  // namespace

std::string DeviceDescriptionXml(const DescriptionFields& fields) {
  // The friendly name joins maker and model with one blank, and each value is escaped separately.
  return "<?xml version=\"1.0\"?>\n"
         "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
         "<specVersion><major>1</major><minor>0</minor></specVersion>\n"
         "<device>\n"
         "<deviceType>urn:schemas-upnp-org:device:Printer:1</deviceType>\n"
         "<friendlyName>" +
         XmlEscaped(fields.maker + " " + fields.model) + "</friendlyName>\n<manufacturer>" + XmlEscaped(fields.maker) +
         "</manufacturer>\n<modelName>" + XmlEscaped(fields.model) + "</modelName>\n<UDN>" + XmlEscaped(fields.deviceUuid) +
         "</UDN>\n</device>\n</root>\n";
}

std::string DescriptionAnswer(std::string_view head, const DescriptionFields& fields) {
  const std::optional<HttpHead> parsed = HttpHeadParse(head);
  const std::optional<HttpRequestLine> request = parsed ? HttpRequestLineParse(parsed->startLine) : std::nullopt;
  // A head that fails to parse and a malformed request line both get 400. This is checked before
  // the method and the target.
  if (!request) return Refusal("400 Bad Request");
  if (request->method != "GET") return Refusal("405 Method Not Allowed");
  // The target must match exactly, so a query string or a trailing slash gets 404.
  if (request->target != kDescriptionPath) return Refusal("404 Not Found");
  return Answer("200 OK", "text/xml; charset=\"utf-8\"", DeviceDescriptionXml(fields));
}

// The same 400 answer, for a head too long to parse at all.
std::string DescriptionAnswerTooLarge() { return Refusal("400 Bad Request"); }

}  // namespace kelo::sim
