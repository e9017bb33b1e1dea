// Selecting the description of a data key through the catalogue: requests whose range starts
// before the description's first second (the day before, up to an hour before midnight), each
// answered by the description the catalogue lists. The description is parsed by the first
// request only, so every later one costs a catalogue look-up and a scalar answer, the same at
// any point of the day. Then a description whose own span ends before the range the catalogue
// lists it for, asked as the reader asks it when data outlive their description: a run of
// requests for each record's time, each run over the same range. The floor is the scalar
// answer from the current description alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/mube/mube.h"
#include "desc/mube/mube_files.h"
#include "tools/fixtures/catalogue_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

constexpr int16_t kYear = 2004;
constexpr int16_t kDay = 5;
constexpr int kNoon = 43200000;
// Requests the reader makes of a description each time it moves to a record's time.
constexpr int kRequestsPerRecord = 30;

// An installation with SPACE/M1/E1/INS/ABC and one text description of ABC from 00:00 of
// kDay, catalogued from then to the end of the next day; and ABD, whose one description's own
// span ends at noon of kDay while the catalogue lists it to the end of the next day.
struct Installation {
  Installation() {
    const std::filesystem::path root = scratch.path();
    zolk::fixtures::WriteInstallation(
        root, zolk::fixtures::CatalogueTestInstallation(
                  {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}}}}}}}}}},
                  zolk::fixtures::RootCatalogueItems(root), {"SPACE:M1:E1:INS"}));
    environment = std::make_unique<zolk::fixtures::InstallationEnvironment>(root);
    CfgResetForTests();
    CfgInit();
    dbInitialize();
    zolk::fixtures::MubeDescription d;
    d.mission = "BENCH";
    d.s_year = d.e_year = kYear;
    d.s_day = kDay;
    d.e_day = kDay + 1;
    d.e_msec = 86399999;
    zolk::fixtures::MubeSetCounts(&d);
    zolk::fixtures::WriteInstrumentCatalogue(
        zolk::fixtures::CatalogueStem(root / "db", {"SPACE", "M1", "E1", "INS"}),
        {zolk::fixtures::SpanEntry("ABC", {kYear, kDay, 0}, {kYear, kDay + 1, 86399999},
                                   zolk::fixtures::CatalogueFileKind::Description),
         zolk::fixtures::SpanEntry("ABD", {kYear, kDay, 0}, {kYear, kDay + 1, 86399999},
                                   zolk::fixtures::CatalogueFileKind::Description)});
    zolk::fixtures::WriteMubeTextFile((root / "post/SPACE/M1/E1/INS/ABC20040050000V.v3").string(),
                                      d);
    d.e_day = kDay;
    d.e_msec = kNoon;
    zolk::fixtures::WriteMubeTextFile((root / "post/SPACE/M1/E1/INS/ABD20040050000V.v3").string(),
                                      d);
    DataKeyFields fields = {1, 1, 1, 1, 1};
    fields_to_key(&fields, &key);
    fields.virtualInstrument = 2;
    fields_to_key(&fields, &outlived);
  }

  zolk::fixtures::ScratchDir scratch;
  std::unique_ptr<zolk::fixtures::InstallationEnvironment> environment;
  DataKey key = 0;
  DataKey outlived = 0;  // ABD
};

Installation &TheInstallation() {
  static Installation installation;
  return installation;
}

// Requests over the hour before midnight, one per iteration; the range ends at the end of the
// description's first day. Reports the descriptions opened (1: parsed once).
void BM_RangeBeforeTheSpan(benchmark::State &state) {
  Installation &installation = TheInstallation();
  CloseMUBE();
  int second = 0;
  for (auto _ : state) {
    const char *mission = nullptr;
    int status = ReadMUBE(installation.key, kYear, kDay - 1, 86399 - second, 0, kYear, kDay, 86399,
                          0, &mission, MUBE_MISSION, 0, 0, 1);
    if (status != 1) state.SkipWithError("no description");
    benchmark::DoNotOptimize(mission);
    second = (second + 1) % 3600;
  }
  state.counters["opened"] = MubeOpenCount();
  CloseMUBE();
}

// Records a minute apart after noon, past the description's own span, each asked about
// kRequestsPerRecord times over the range from the record to the end of the next day; one
// request per iteration. Reports the descriptions opened (1: parsed once).
void BM_SpanEndsBeforeTheRange(benchmark::State &state) {
  Installation &installation = TheInstallation();
  CloseMUBE();
  int request = 0;
  for (auto _ : state) {
    const int minute = 1 + (request / kRequestsPerRecord) % 600;
    const char *mission = nullptr;
    int status = ReadMUBE(installation.outlived, kYear, kDay, kNoon / 1000 + 60 * minute, 0, kYear,
                          kDay + 1, 86399, 0, &mission, MUBE_MISSION, 0, 0, 1);
    if (status != 1) state.SkipWithError("no description");
    benchmark::DoNotOptimize(mission);
    ++request;
  }
  state.counters["opened"] = MubeOpenCount();
  CloseMUBE();
}

// The floor: the scalar answer from the current description.
void BM_CurrentDescriptionFloor(benchmark::State &state) {
  Installation &installation = TheInstallation();
  CloseMUBE();
  const char *mission = nullptr;
  ReadMUBE(installation.key, kYear, kDay, 0, 0, kYear, kDay, 60, 0, &mission, MUBE_MISSION, 0, 0,
           1);
  for (auto _ : state) {
    ReadMUBE(0, 0, 0, 0, 0, 0, 0, 0, 0, &mission, MUBE_MISSION, 0, 0, 1);
    benchmark::DoNotOptimize(mission);
  }
  CloseMUBE();
}

}  // namespace

BENCHMARK(BM_RangeBeforeTheSpan)->Iterations(100);
BENCHMARK(BM_RangeBeforeTheSpan)->Iterations(3600);
BENCHMARK(BM_RangeBeforeTheSpan)->Iterations(36000);
BENCHMARK(BM_SpanEndsBeforeTheRange)->Iterations(kRequestsPerRecord * 60);
BENCHMARK(BM_SpanEndsBeforeTheRange)->Iterations(kRequestsPerRecord * 600);
BENCHMARK(BM_CurrentDescriptionFloor);

BENCHMARK_MAIN();
