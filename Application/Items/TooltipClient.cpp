/*
 * Destroying a client frees its tooltip entries, but not its window.
 */
#include "Application/Items/TooltipClient.h"

TooltipClient::~TooltipClient() = default;
