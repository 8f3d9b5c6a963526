// Opens the page arbro writes with --html in a headless Chromium and uses
// it as a person would: expand nodes, read a symbol's details, search,
// switch to callers. Exits with 1 when anything shown is not as expected.
//   node page_test.mjs <arbro> <file.hie> <work dir>
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [arbro, hie, work] = process.argv.slice(2);
let failed = 0, passed = 0;
function check(what, actual, expected) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a === e) { ++passed; console.log(`ok: ${what}`); }
  else { ++failed; console.log(`FAILED: ${what}\n  got:      ${a}\n  expected: ${e}`); }
}

// Chromium from ARBRO_CHROMIUM or along PATH.
function findChromium() {
  if (process.env.ARBRO_CHROMIUM) return process.env.ARBRO_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  throw new Error("chromium not found along PATH");
}

fs.mkdirSync(work, { recursive: true });
const page_file = path.join(work, "calls.html");
execFileSync(arbro, ["--html", page_file, "--root", "main", hie]);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "arbro-chromium-"));
const root = process.getuid?.() === 0;
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(),
  headless: true,
  // Without a sandbox only as root, where Chromium refuses to start with it.
  chromiumSandbox: !root,
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const page = context.pages()[0] || await context.newPage();
  const requests = [], errors = [];
  page.on("request", r => { if (!r.url().startsWith("file:")) requests.push(r.url()); });
  page.on("pageerror", e => errors.push(String(e)));
  page.on("console", m => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(pathToFileURL(page_file).href);

  const names = sel => page.locator(sel).evaluateAll(els => els.map(e => e.textContent));
  const rowOf = name => page.locator("#tree li.row", { has: page.locator(":scope > .name", { hasText: name }) }).first();
  const childNames = async name => names(`#tree li.row:has(> .name:text-is("${name}")) > ul > li > .name`);

  check("the root alone at first", await names("#tree li.row > .name"), ["main()"]);
  await rowOf("main()").locator(":scope > .toggle").click();
  check("main's callees after expanding", await childNames("main()"), ["helper()", "g", "TWICE"]);
  await page.locator('#tree li.row:has(> .name:text-is("helper()")) > .toggle').first().click();
  check("helper's callees", await childNames("helper()"), ["g", "leaf()", "main()"]);
  check("the cycle back to main is marked",
        await page.locator('#tree li.row:has(> .name:text-is("helper()")) > ul > li:has(> .name:text-is("main()")) > .mark').first().textContent(),
        "(recursive)");
  check("collapsed rows are made only on expansion", await page.locator("#tree li.row").count(), 7);

  await page.locator('#tree .name:text-is("leaf()")').first().click();
  const detail = field => page.locator(`#details dd[data-field="${field}"]`).textContent();
  check("details of leaf", [await detail("Kind"), await detail("File"), await detail("Line")],
        ["function", "main.c", "15"]);
  check("type of main", await (async () => {
    await page.locator('#tree .name:text-is("main()")').first().click();
    return detail("Type");
  })(), "int(void)");

  await page.fill("#search", "orp");
  check("search results", await names("#results li"), ["orphan()  function  main.c:20"]);
  await page.locator("#results li").first().click();
  check("a result becomes the root", await names("#tree li.row > .name"), ["orphan()"]);

  await page.fill("#search", "leaf");
  await page.locator("#results li").first().click();
  await page.click("#callers");
  await rowOf("leaf()").locator(":scope > .toggle").click();
  check("callers of leaf", await childNames("leaf()"), ["helper()"]);
  await page.click("#home");
  check("back to the root in the callers view", await names("#tree li.row > .name"), ["main()"]);

  await page.fill("#search", "Widget");
  await page.locator("#results li").first().click();
  check("a class shows its members", [await detail("Kind"), await detail("Members"), await detail("Base classes")],
        ["class", "Widget::draw()", "none"]);

  check("no request left the page", requests, []);
  check("no script errors", errors, []);
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
