// Lays out "JANAF.DLP": the shared object that names the procedure, then the
// 149-byte records of the gases of a coefficient table (two rows per gas,
// the set used at or above 1000 K first), then the int32 offset of the first
// record. The loader ignores the bytes after the shared object.
//
// Usage: kyv_janaf_pack <shared object> <coefficient table> <output file>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Gas {
  double low = 0, high = 0;
  double sets[2][7] = {};  // [0] at or above 1000 K, [1] below
  bool has[2] = {false, false};
};

void PutDouble(std::string& out, double v) {
  char bytes[8];
  std::memcpy(bytes, &v, 8);
  out.append(bytes, 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kyv_janaf_pack <shared object> <table> <output>\n");
    return 2;
  }
  std::ifstream so(argv[1], std::ios::binary);
  std::ifstream table(argv[2]);
  if (!so || !table) {
    std::fprintf(stderr, "kyv_janaf_pack: cannot read the inputs\n");
    return 1;
  }
  std::string out((std::istreambuf_iterator<char>(so)), std::istreambuf_iterator<char>());
  std::vector<std::string> order;
  std::map<std::string, Gas> gases;
  std::string line;
  int lineNumber = 0;
  while (std::getline(table, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, set;
    Gas row;
    double a[7];
    fields >> name >> row.low >> row.high >> set;
    for (double& v : a) fields >> v;
    if (!fields || name.size() > 20 || (set != "HIGH" && set != "LOW")) {
      std::fprintf(stderr, "kyv_janaf_pack: line %d is not a coefficient row\n", lineNumber);
      return 1;
    }
    if (!gases.count(name)) order.push_back(name);
    Gas& gas = gases[name];
    gas.low = row.low;
    gas.high = row.high;
    const int k = set == "HIGH" ? 0 : 1;
    std::memcpy(gas.sets[k], a, sizeof a);
    gas.has[k] = true;
  }
  const auto offset = static_cast<int32_t>(out.size());
  for (const std::string& name : order) {
    const Gas& gas = gases[name];
    if (!gas.has[0] || !gas.has[1]) {
      std::fprintf(stderr, "kyv_janaf_pack: %s lacks a coefficient set\n", name.c_str());
      return 1;
    }
    out.push_back(static_cast<char>(name.size()));
    out += name;
    out.append(20 - name.size(), '\0');
    PutDouble(out, gas.low);
    PutDouble(out, gas.high);
    for (const auto& set : gas.sets)
      for (double v : set) PutDouble(out, v);
  }
  char tail[4];
  std::memcpy(tail, &offset, 4);
  out.append(tail, 4);
  std::ofstream(argv[3], std::ios::binary) << out;
  return 0;
}
