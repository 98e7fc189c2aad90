// Validates feedback submission bodies against payload.schema.json.
// Reads a JSON array of bodies on standard input; prints one line per failing body and exits 1 when any fails.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import Ajv2020 from 'ajv/dist/2020.js';

const schemaPath = fileURLToPath(new URL('./payload.schema.json', import.meta.url));
const ajv = new Ajv2020({ strict: true, allErrors: true });
const validate = ajv.compile(JSON.parse(readFileSync(schemaPath, 'utf8')));

const bodies = JSON.parse(readFileSync(0, 'utf8'));
let failed = 0;
bodies.forEach((body, i) => {
  if (!validate(body)) {
    failed++;
    console.log(`body ${i}: ${ajv.errorsText(validate.errors)}`);
  }
});
console.log(`checked ${bodies.length}, failed ${failed}`);
process.exit(failed ? 1 : 0);
