// The driver's data file as the build generates it, and the generator's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "model/installed_paper.h"
#include "model/model_record.h"

namespace {

// Deleter that hands a loaded record back to ModelRecordFree, so each Record releases it when it
// is reset or goes out of scope.
struct RecordFree {
  void operator()(ModelRecord* model) const { ModelRecordFree(model); }
};
using Record = std::unique_ptr<ModelRecord, RecordFree>;

// A host path as a drive path of the host's own tree: Z:\home\...
std::u16string HostDrivePath(const std::string& hostPath) {
  std::u16string path = u"Z:";
  // std::filesystem::absolute resolves a relative path against the current directory; each byte is
  // then widened on its own to char16_t and every '/' becomes '\\'.
  for (const char c : std::filesystem::absolute(hostPath).string()) path += c == '/' ? u'\\' : static_cast<char16_t>(c);
  return path;
}

// Linear search for an exact name match; returns nullptr when no form matches, so callers must
// check the result before using it.
const ModelForm* FormNamed(const ModelRecord* model, const std::string& name) {
  for (WORD i = 0; i < model->forms.count; ++i) {
    if (name == model->forms.entries[i].name) return &model->forms.entries[i];
  }
  return nullptr;
}

// Fixture that loads the data file the build produced, through the machine's drive, before each
// test body runs.
class ShippedDataFileTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The Z: drive path only resolves once MachineTest::SetUp has run, so the load has to come
    // after it.
    model_.reset(ModelRecordLoad(HostDrivePath(KELO_MODEL_DATA_FILE).c_str()));
    // A fatal failure in SetUp skips the test body, so no test ever dereferences a null model_.
    ASSERT_NE(model_, nullptr) << KELO_MODEL_DATA_FILE;
  }
  Record model_;
};

TEST_F(ShippedDataFileTest, DescribesAColourRasterPrinterAt300DotsPerInch) {
  EXPECT_STREQ(model_->deviceName, "RZ-T300");
  // Masking with both bits and comparing to both requires each of them to be set, while any other
  // flag bits are ignored.
  EXPECT_EQ(model_->flags & (MODEL_FLAG_RASTER | MODEL_FLAG_COLOUR), MODEL_FLAG_RASTER | MODEL_FLAG_COLOUR);
  EXPECT_EQ(model_->flags & MODEL_FLAG_ROLL_PAPER, MODEL_FLAG_ROLL_PAPER);
  EXPECT_EQ(model_->rasterResolutionX, 300);
  EXPECT_EQ(model_->rasterResolutionY, 300);
  EXPECT_EQ(model_->maxCopies, 999);
  EXPECT_EQ(model_->maxQuality, 4);
  EXPECT_GT(model_->maxScale, 0);
  // Its own colour description, not the fallback that a missing one brings.
  EXPECT_NE(model_->colourInfo.Cyan.Y, 0);
  EXPECT_EQ(model_->devPelsDpi, 300u);
}

TEST_F(ShippedDataFileTest, TakesTheLabelsTheManageLabelsDialogAccepts) {
  // That dialog refuses a width of 105919 and a length of 254001 micrometres or more.
  EXPECT_EQ(model_->maxWidth, 105918);
  EXPECT_EQ(model_->maxLength, 254000);
}

TEST_F(ShippedDataFileTest, KeepsEveryFormOfItsSourceWithTheDefaultPaperSecond) {
  std::ifstream source(KELO_MODEL_SOURCE);
  ASSERT_TRUE(source);
  int formLines = 0;
  // rfind with a start position of 0 is a prefix test, so this counts only the lines that begin
  // with "form ".
  for (std::string line; std::getline(source, line);) formLines += line.rfind("form ", 0) == 0 ? 1 : 0;
  // At least two lines are needed because the checks below read entries[1].
  ASSERT_GE(formLines, 2);
  // Equal counts mean neither the generator nor the loader's size filter dropped any form of the
  // source.
  EXPECT_EQ(model_->forms.count, formLines);

  const ModelForm& second = model_->forms.entries[1];
  EXPECT_STREQ(second.name, "Roll Paper 100(mm)x100(mm)");
  EXPECT_EQ(second.width, 100000);
  EXPECT_EQ(second.length, 100000);
  // The default settings carry this paper as 1000 × 1000 tenths of a millimetre.
  EXPECT_EQ((second.width + 50) / 100, 1000);
  EXPECT_EQ((second.length + 50) / 100, 1000);

  InstalledPaper paper;
  InstalledPaperDefault(model_.get(), &paper);
  EXPECT_EQ(std::u16string(paper.name), u"Roll Paper 100(mm)x100(mm)");
  EXPECT_EQ(paper.width, 100000);
  EXPECT_EQ(paper.length, 100000);
}

TEST_F(ShippedDataFileTest, OffersCommonLabelSizesWithinTheLabelLimits) {
  const struct {
    const char* name;
    int32_t width, length;
  } expected[] = {{"Label 4(in)x6(in)", 101600, 152400}, {"Label 2(in)x1(in)", 50800, 25400}};
  for (const auto& label : expected) {
    const ModelForm* form = FormNamed(model_.get(), label.name);
    ASSERT_NE(form, nullptr) << label.name;
    EXPECT_EQ(form->width, label.width);
    EXPECT_EQ(form->length, label.length);
  }
  // Every form must be at least 2 in × 1 in (50800 × 25400 µm) and must stay within the device
  // limits checked above.
  for (WORD i = 0; i < model_->forms.count; ++i) {
    const ModelForm& form = model_->forms.entries[i];
    SCOPED_TRACE(form.name);
    EXPECT_GE(form.width, 50800);
    EXPECT_LE(form.width, 105918);
    EXPECT_GE(form.length, 25400);
    EXPECT_LE(form.length, 254000);
  }
}

// --- The generator ---------------------------------------------------------------------------

class ModelDataGenTest : public kelo::testing::MachineTest {
 protected:
  static std::string Source() { return kelo::testing::ReadHostFile(KELO_MODEL_SOURCE); }

  // Runs the generator over `text`; TRUE when it succeeded and wrote its output.
  bool Generate(const std::string& text) {
    // Both files live under the fixture root, so each call overwrites the source that the previous
    // call wrote.
    const std::string source = root() + "/source.model";
    const std::string output = root() + "/out.dat";
    std::ofstream(source) << text;
    // Removing the old output first means the exists() check below can only see a file that this
    // run produced.
    std::filesystem::remove(output);
    const bool succeeded = kelo::testing::KeloRun(KELO_MODEL_DATA_GEN, {source, output}, root(), "", "generator").exitCode == 0;
    // Success and the presence of the output must agree: a refused source must leave no output
    // file behind.
    EXPECT_EQ(succeeded, std::filesystem::exists(output));
    return succeeded;
  }
};

TEST_F(ModelDataGenTest, MistakesInTheSourceStopTheBuild) {
  const std::string shipped = Source();
  // The unedited source has to build first, so each failure below can only come from its own edit.
  ASSERT_TRUE(Generate(shipped));
  const std::pair<const char*, const char*> edits[] = {
      {"max-copies         999", "max-copies         70000"},
      {"max-width          105.918mm", "max-width          105.9185mm"},
      {"max-width          105.918mm", "max-width          105.918cm"},
      {"max-quality        4", "max-quality        4\nmax-quality        3"},
      {"max-quality        4", ""},
      {"device-name        \"RZ-T300\"", "device-name        \"A name much longer than thirty-one\""},
      {"flags              raster colour roll-paper", "flags              raster colour glossy"},
      {"colour cyan             0.2247", "colour cyan             0.22475"},
      {"form \"Roll Paper 100(mm)x150(mm)\"", "form \"Roll Paper 100(mm)x100(mm)\""},
      {"form \"Roll Paper 100(mm)x150(mm)\"", "form \"Broken"},
  };
  for (const auto& [from, to] : edits) {
    std::string text = shipped;
    const size_t at = text.find(from);
    // Stops the test if the shipped source no longer contains the text, because the edit would
    // then change nothing.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, std::string(from).size(), to);
    // Each edit is applied alone to a fresh copy of the source, so every refusal is tested
    // separately.
    EXPECT_FALSE(Generate(text)) << to;
  }
}

TEST_F(ModelDataGenTest, FewerThanTwoFormsAreRefused) {
  std::istringstream in(Source());
  std::string text;
  bool firstForm = true;
  for (std::string line; std::getline(in, line);) {
    // std::exchange returns the old flag and clears it: the first form line is kept and all later
    // ones are skipped, which leaves exactly one form.
    if (line.rfind("form ", 0) == 0 && !std::exchange(firstForm, false)) continue;
    text += line + "\n";
  }
  EXPECT_FALSE(Generate(text));
}

}  // namespace
