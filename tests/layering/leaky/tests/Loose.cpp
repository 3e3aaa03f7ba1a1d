// A test that stands in no folder of a layer.
#include <vector>
