#pragma once
// The report as XML: the tree of the JSON report, element for member, so that whatever the JSON
// holds the XML holds too, without a writer of its own to keep in step.
//
//   <kinoptic-report version="1">          the report
//     <file>                               one per record (the JSON object, or each element
//       <fileName>a.mp4</fileName>          of the JSON array): a member is an element named
//       <width type="number">64</width>     by its key; strings are text, numbers and
//       <opened type="boolean">true</...>   booleans say so in "type", null is xsi:nil
//       <duration xsi:nil="true"/>
//       <streams type="array">             an array holds one <item> per element
//         <item>...</item>
//
// A key that is not an XML name has its other characters replaced by "_". The schema
// kinoptic-report.xsd (installed in share/kinoptic) describes the document.
#include <string>

namespace s::app::text::report {

// The XML document of a JSON report (an object, or an array of objects; empty text gives a
// report without files). False, with `xml` untouched, when `json` is not JSON.
bool xmlFromJson(const std::string& json, std::string* xml);

} // namespace s::app::text::report
