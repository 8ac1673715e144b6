// trackgen: lays out track plans (content/levels/*.track) into level scene files, so a
// level is a dozen reviewable lines rather than a page of objects. Run by the build.
//   trackgen OUTDIR PLAN...
// Prints each level's coin count; a fault in a plan names its file and line and exits 1.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "SceneWriter.hpp"
#include "TrackPlan.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: trackgen OUTDIR PLAN...\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::cerr << argv[i] << ": cannot read the plan\n";
      return 1;
    }
    // One byte past the limit is enough for readPlan to refuse an oversized plan.
    std::string text(trackgen::PlanLimits::kTextBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    try {
      const trackgen::Plan plan = trackgen::readPlan(text, argv[i]);
      const auto file = out / (plan.level + ".json");
      std::ofstream scene(file);
      scene << trackgen::writeScene(plan).dump(1) << "\n";
      if (!scene) {
        std::cerr << file.string() << ": cannot write the scene\n";
        return 1;
      }
      std::cout << plan.level << ": " << plan.coinCount() << " coins\n";
    } catch (const trackgen::PlanError& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}
