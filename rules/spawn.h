#pragma once

void SpawnPiece();
