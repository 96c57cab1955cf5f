#pragma once
// The report page's fixed parts, generated from report.js, report.css and the faces' pixel
// art by embed_report.cmake. Each *Sha256 is the base64 SHA-256 the page's policy names.

namespace zolva {

extern const char* const ReportScript;
extern const char* const ReportScriptSha256;
extern const char* const ReportStyle;
extern const char* const ReportStyleSha256;
extern const char* const ReportFacesArt;

}  // namespace zolva
