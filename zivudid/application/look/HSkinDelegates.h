#pragma once
// Puts the skinned looks in place of the default ones, kind by kind, for the
// widget kinds that have one, and builds the skin style table they read.
#include <cstdint>
#include <span>

class HUIManager;

// The kinds that get a skinned look, in registration order.
std::span<const int32_t> SkinDelegateKinds();
// One new delegate per kind (each replaces the one registered before), then
// the style table.
void RegisterSkinDelegates(HUIManager& ui);
// A new skinned delegate for the kind; none for a kind without one.
class HAbstractUIDelegate;
HAbstractUIDelegate* NewSkinDelegate(int32_t kind);
