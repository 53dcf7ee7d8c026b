#pragma once

/* Fades out, shows the end text and terminates on a fresh key. */
[[noreturn]] void GameOver();
