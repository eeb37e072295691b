// The check that code names each catalogue message instead of writing its
// number, for check_layers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/layer_check.h"

namespace kyv::layers {

// Each place of the checked folders that writes a message's number as a
// literal: the first argument of a function that takes a message, or a number
// compared with or stored in a field or variable that holds a message code.
// Which functions and fields those are the sources themselves show: each
// place that passes, compares or stores a name of resources/messages.txt
// teaches its function or field (a function of one file and a plain variable
// only within that file).
std::vector<TViolation> CheckMessageNumbers(const std::filesystem::path& root,
                                            const TLayerOrder& order);

}  // namespace kyv::layers
