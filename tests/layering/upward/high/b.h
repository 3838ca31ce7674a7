// High.
#pragma once
