#include "zivudid/framework/simulator/HLayer.h"

// The group's own destructor no longer reaches this class's view of the
// screen, so the area is given back while the children still describe it.
HLayer::~HLayer() { Erase(); }
