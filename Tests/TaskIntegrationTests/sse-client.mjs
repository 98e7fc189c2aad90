// Event-stream client for the task API tests: prints every "task-changed" event as one JSON line
// ({"id": <last event id>, "data": <change>}) and "open" on every (re)connection, until killed.
// Usage: node sse-client.mjs <url> <token> [<last event id>]
import { EventSource } from 'eventsource';

const [url, token, lastEventId] = process.argv.slice(2);
const source = new EventSource(url, {
  fetch: (input, init) =>
    fetch(input, {
      ...init,
      headers: {
        ...init.headers,
        Authorization: `Bearer ${token}`,
        ...(lastEventId && !init.headers['Last-Event-ID'] ? { 'Last-Event-ID': lastEventId } : {}),
      },
    }),
});
source.addEventListener('open', () => console.log('open'));
source.addEventListener('task-changed', (event) => {
  console.log(JSON.stringify({ id: event.lastEventId, data: JSON.parse(event.data) }));
});
source.addEventListener('error', (event) => console.error(`error ${event.message ?? ''}`));
