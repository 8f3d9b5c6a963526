// How long the page arbro writes takes in Chromium: from opening the file
// to the first row shown, expanding the root, and a search, each the
// median of a few runs. Uses the playwright-core the browser test installs.
//   node page_open.mjs <node_modules folder> <page.html> [runs] [search text]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, page_file, runs_arg, search_text] = process.argv.slice(2);
const { chromium } = await import(pathToFileURL(path.join(modules, "playwright-core", "index.mjs")).href);
const runs = Number(runs_arg || 5);
const chromium_path = process.env.ARBRO_CHROMIUM ||
  (process.env.PATH || "").split(path.delimiter).map(d => path.join(d, "chromium")).find(p => fs.existsSync(p));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "arbro-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromium_path, headless: true, chromiumSandbox: process.getuid?.() !== 0,
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const median = v => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const times = { open: [], expand: [], search: [] };
try {
  const page = context.pages()[0] || await context.newPage();
  for (let i = 0; i < runs; ++i) {
    let t = Date.now();
    await page.goto(pathToFileURL(page_file).href);
    await page.locator("#tree li.row").first().waitFor();
    times.open.push(Date.now() - t);
    t = Date.now();
    await page.locator("#tree li.row > .toggle").first().click();
    await page.locator("#tree li.row > ul > li").first().waitFor();
    times.expand.push(Date.now() - t);
    t = Date.now();
    await page.fill("#search", search_text || "func_4999");
    await page.locator("#results li").first().waitFor();
    times.search.push(Date.now() - t);
  }
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
const bytes = fs.statSync(page_file).size;
console.log(`page ${(bytes / 1e6).toFixed(1)} MB; median of ${runs}: open to first row ${median(times.open)} ms, ` +
            `expand the root ${median(times.expand)} ms, search ${median(times.search)} ms`);
