// Reading a 200 KB report template into its node tree, beside the XML
// library's DOM parse of the same bytes alone (what the reader cannot save);
// the two alternated for their ratio.
#include <benchmark/benchmark.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "zivudid/component/XmlParser/HXMLParser.h"
#include "zivudid/component/report/template/HXMLNode.h"

namespace {

// Studies of measured rows in loops and conditions with a style sheet, the
// shape of a long OB template, grown to about 200 KB.
const std::string& Template() {
  // Built once, at the first call, and kept to the program's end, so the benchmarks parse the same
  // bytes and may hold the reference.
  static const std::string text = [] {
    std::string t =
        "<?xml version=\"1.0\"?><html><head><style type=\"text/css\"><!--\n"
        "#label {font-family: \"Arial\", Times, serif; font-size: 10pt; font-style: normal; font-weight: normal; "
        "text-decoration: none; border-left-style: none; border-right-style: none; border-top-style: none; "
        "border-bottom-style: none; text-align: left; line-height: normal; vertical-align: middle; }\n"
        "#value {font-size: 10pt; text-align: right; }\n--></style></head><body>\n";
    // The size is tested only before a study is begun, so the last one is always finished: the
    // text ends somewhat past 204,800 bytes with its tags and its begin and end marks paired.
    for (int study = 0; t.size() < 200 * 1024; ++study) {
      // Conditions and loops are written as XML comments, so a parser that drops comments would
      // lose them.
      t += "<!-- begin_if #IsStudy()# --><table rules=\"groups\" width=\"600\"><tr type=\"group_row\">"
           "<td type=\"TITLE\" id=\"label\">@Study" + std::to_string(study) + "@</td></tr>\n"
           "<!-- begin_while #NextSubItem()# -->\n";
      for (int row = 0; row < 12; ++row)
        t += "<tr type=\"data_row\" height=\"18\"><td type=\"LABEL\" id=\"label\" width=\"150\">@ItemName@</td>"
             "<td type=\"TEXT\" id=\"value\" suffix=\"mm\">@Value" + std::to_string(row) + "@</td>"
             "<td type=\"TEXT\" id=\"value\">@GA@</td></tr>\n";
      t += "<!-- end_while --></table><!-- else --><tr><td>@None@</td></tr><!-- end_if -->\n";
    }
    return t + "</body></html>\n";
  }();
  return text;
}

// A new reader for each pass. The tree taken from it is owned here and deleted on return, so
// freeing it counts in the time, as it does for the document in DomParse.
void ReadTree(const std::string& xml) {
  HXMLWorkSheetParser reader;
  reader.ParseBytes(xml.data(), xml.size());
  std::unique_ptr<HTemplateNodeList> tree(reader.TakeTemplate());
  benchmark::DoNotOptimize(tree->GetCount());
}

void DomParse(const std::string& xml) {
  xercesc::XercesDOMParser parser;
  // Keeps the begin_if and begin_while marks as nodes, so the DOM holds the whole template.
  parser.setCreateCommentNodes(true);
  parser.setLoadExternalDTD(false);
  // The source does not take over the bytes; xml has to outlive the parse.
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), u"template");
  parser.parse(source);
  // The document stays the parser's and is freed with it on return, so it must not be kept.
  benchmark::DoNotOptimize(parser.getDocument());
}

void ReadTemplateTree(benchmark::State& state) {
  // Fetched ahead of the loop, so that growing the text is not timed.
  const std::string& xml = Template();
  for (auto _ : state) ReadTree(xml);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(ReadTemplateTree)->Unit(benchmark::kMillisecond);

void BareDomParse(benchmark::State& state) {
  // Xerces must be initialised before a XercesDOMParser is made, and DomParse does not do it; the
  // short-lived reader below has to stay ahead of the loop.
  const std::string& xml = Template();
  { HXMLWorkSheetParser initialise; }  // the library set up as the reader does
  for (auto _ : state) DomParse(xml);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BareDomParse)->Unit(benchmark::kMillisecond);

void ReadTreeBesideDomParse(benchmark::State& state) {
  // Set up here again, because a benchmark filter can run this one without the two above.
  const std::string& xml = Template();
  { HXMLWorkSheetParser initialise; }
  benchratio::Alternate(
      state, "template read into its tree", "bare DOM parse", [&] { ReadTree(xml); }, [&] { DomParse(xml); });
}
BENCHMARK(ReadTreeBesideDomParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"template read into its tree", "bare DOM parse", "200 KB template beside a DOM parse", 0})
